// Document changes on a made page: after each change of the document tree
// the layout is the one a fresh make of the changed document gives, box for
// box, and each change took its own path (redraw, reposition, reformat or
// re-make), as the page maker counts them.
#include <functional>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/host_control_support.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_append.h"

namespace {

struct ChangeCase {
    const char* fName;
    const char* fBefore;
    std::function<int32_t(PageMutationTest*)> fChange;
    const char* fAfter;
    const char* fPaths;
};

const char* const kSheet =
    "<style>.red{color:red} .wide{width:120px} .gone{display:none}</style>";

std::string Page(const char* body) { return std::string("<html><head>") + kSheet + "</head><body>" + body + "</body></html>"; }

class PageChangeTableTest : public PageMutationTest {};

TEST_F(PageChangeTableTest, EachChangeLaysThePageOutAsAFreshMakeByItsOwnPath)
{
    const ChangeCase cases[] = {
        {"insert before", "<div id=a>one</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix p = t->NewElement("p", "new");
             const tova_pix b = t->ById("b");
             return TNetDoc_InsertNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, b), b, p, p, 0);
         },
         "<div id=a>one</div><p>new</p><div id=b>two</div>", "remake"},
        {"insert after", "<div id=a>one</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix p = t->NewElement("p", "new");
             const tova_pix b = t->ById("b");
             return TNetDoc_InsertNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, b), tova_pix_nil, p, p, 0);
         },
         "<div id=a>one</div><div id=b>two</div><p>new</p>", "remake"},
        {"insert inside", "<div id=a>one</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix span = t->NewElement("span", " more");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("a"), tova_pix_nil, span, span, 0);
         },
         "<div id=a>one<span> more</span></div><div id=b>two</div>", "remake"},
        {"a fragment for the children", "<div id=a>one</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const char* markup = "<b>bold</b> and <i>more</i>";
             const int32_t parsed = TNetDoc_ParseRange(t->Doc(), t->ById("a"), markup, int32_t(strlen(markup)),
                                                       TOVA_NETDOC_RANGE_CHILDREN, 0, tova_pix_nil, nullptr);
             return parsed == TOVA_E_WOULDBLOCK ? 0 : parsed;
         },
         "<div id=a><b>bold</b> and <i>more</i></div><div id=b>two</div>", "remake"},
        {"a fragment after an element", "<div id=a>one</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const char* markup = "<p>after</p>";
             const int32_t parsed = TNetDoc_ParseRange(t->Doc(), t->ById("a"), markup, int32_t(strlen(markup)),
                                                       TOVA_NETDOC_RANGE_AFTER, 0, tova_pix_nil, nullptr);
             return parsed == TOVA_E_WOULDBLOCK ? 0 : parsed;
         },
         "<div id=a>one</div><p>after</p><div id=b>two</div>", "remake"},
        {"remove an element with a float inside",
         "<div id=x><div style=\"float:left;width:40px\">float</div>beside it</div><p>after</p>",
         [](PageMutationTest* t) {
             const tova_pix x = t->ById("x");
             return TNetDoc_RemoveNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, x), x, x, 0);
         },
         "<p>after</p>", "remake"},
        {"remove a table cell", "<table><tr><td id=c1>one</td><td id=c2>two</td></tr></table>",
         [](PageMutationTest* t) {
             const tova_pix c = t->ById("c2");
             return TNetDoc_RemoveNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, c), c, c, 0);
         },
         "<table><tr><td id=c1>one</td></tr></table>", "remake"},
        {"replace an element", "<div id=a>one</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix p = t->NewElement("p", "instead");
             const tova_pix a = t->ById("a");
             return TNetDoc_ReplaceNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, a), p, p, a, 0);
         },
         "<p>instead</p><div id=b>two</div>", "remake"},
        {"move a subtree", "<div id=a>one <b>bold</b></div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix a = t->ById("a");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("b"), tova_pix_nil, a, a, 0);
         },
         "<div id=b>two<div id=a>one <b>bold</b></div></div>", "remake"},
        {"class that colours", "<div id=a>one</div><div>two</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "class", "red"); },
         "<div id=a class=red>one</div><div>two</div>", "redraw"},
        {"class that widens", "<div id=a>one two three four five six</div><div>two</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "class", "wide"); },
         "<div id=a class=wide>one two three four five six</div><div>two</div>", "reformat"},
        {"style that colours", "<div id=a>one</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "style", "color:blue"); },
         "<div id=a style=\"color:blue\">one</div>", "redraw"},
        {"style that indents", "<div id=a>one</div><div>two</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "style", "margin-left:30px"); },
         "<div id=a style=\"margin-left:30px\">one</div><div>two</div>", "reformat"},
        {"display none", "<div id=a>one</div><div>two</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "style", "display:none"); },
         "<div id=a style=\"display:none\">one</div><div>two</div>", "remake"},
        {"href", "<p><a id=l href=\"one.html\">link</a></p>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("l"), "href", "two.html"); },
         "<p><a id=l href=\"two.html\">link</a></p>", "none"},
        {"src", "<p><img id=i src=\"one.gif\" width=20 height=10> text</p>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("i"), "src", "two.gif"); },
         "<p><img id=i src=\"two.gif\" width=20 height=10> text</p>", "remake"},
        {"alt of a picture sized by its text", "<p><img id=i src=\"none.gif\" alt=\"short\"> text</p>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("i"), "alt", "a longer text"); },
         "<p><img id=i src=\"none.gif\" alt=\"a longer text\"> text</p>", "reformat"},
        {"alt of a picture of a given size", "<p><img id=i src=\"none.gif\" alt=\"short\" width=20 height=10> text</p>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("i"), "alt", "a longer text"); },
         "<p><img id=i src=\"none.gif\" alt=\"a longer text\" width=20 height=10> text</p>", "redraw"},
        {"alt of a picture not shown", "<div style=\"display:none\"><img id=i src=\"none.gif\" alt=\"short\"></div><p>text</p>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("i"), "alt", "a longer text"); },
         "<div style=\"display:none\"><img id=i src=\"none.gif\" alt=\"a longer text\"></div><p>text</p>", "none"},
        {"border of a table", "<table id=t><tr><td>one</td><td>two</td></tr></table>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("t"), "border", "3"); },
         "<table id=t border=3><tr><td>one</td><td>two</td></tr></table>", "reformat"},
        {"rules of a table", "<table id=t border=1><tr><td>one</td><td>two</td></tr></table>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("t"), "rules", "cols"); },
         "<table id=t border=1 rules=cols><tr><td>one</td><td>two</td></tr></table>", "reformat"},
        {"span of a cell", "<table><tr><td id=c>one</td><td>two</td></tr><tr><td>three</td><td>four</td></tr></table>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("c"), "colspan", "2"); },
         "<table><tr><td id=c colspan=2>one</td><td>two</td></tr><tr><td>three</td><td>four</td></tr></table>",
         "remake"},
        {"a row made relative before a floated row",
         "<table><tr id=r><td>one</td></tr><tr style=\"float:left\"><td>two</td></tr></table>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("r"), "style", "position:relative;left:4px"); },
         "<table><tr id=r style=\"position:relative;left:4px\"><td>one</td></tr><tr style=\"float:left\"><td>two</td></tr></table>",
         "remake"},
        {"a cell floated in a table with rules between columns",
         "<table border=1 rules=cols><tr><td></td></tr><tr><td id=c>t</td></tr></table>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("c"), "style", "float:left"); },
         "<table border=1 rules=cols><tr><td></td></tr><tr><td id=c style=\"float:left\">t</td></tr></table>",
         "remake"},
        {"text data", "<div id=a>short</div><div>two</div>",
         [](PageMutationTest* t) {
             const tova_pix text = TTree_FirstChild(&t->Outline()->fTree, t->ById("a"));
             const char* longer = "a longer text that wraps over the width of the view at least once";
             return TNetDoc_SetText(t->Doc(), text, longer, int32_t(strlen(longer)), 0);
         },
         "<div id=a>a longer text that wraps over the width of the view at least once</div><div>two</div>",
         "reformat"},
        {"text data after a line break, whose old text began with a blank", "<p id=a>x<br> line one</p>",
         [](PageMutationTest* t) {
             const tova_pix text = TTree_LastChild(&t->Outline()->fTree, t->ById("a"));
             return TNetDoc_SetText(t->Doc(), text, "two words", 9, 0);
         },
         "<p id=a>x<br>two words</p>", "reformat"},
        {"text data narrowed so that its first word fits on the line before",
         "<p id=a>x<br>onea few more words that wrap<!---->two words.</p>",
         [](PageMutationTest* t) {
             const tova_pix text = TTree_LastChild(&t->Outline()->fTree, t->ById("a"));
             return TNetDoc_SetText(t->Doc(), text, "x.", 2, 0);
         },
         "<p id=a>x<br>onea few more words that wrap<!---->x.</p>", "reformat"},
        {"a text split in two", "<div id=a>Hello World</div><div>two</div>",
         [](PageMutationTest* t) {
             const tova_pix text = TTree_FirstChild(&t->Outline()->fTree, t->ById("a"));
             tova_pix made = tova_pix_nil;
             return TNetDoc_SplitText(t->Doc(), text, 5, &made, 0);
         },
         "<div id=a>Hello<!----> World</div><div>two</div>", "reformat remake"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(Page(c.fBefore)));
        Settle();
        (void)TakePaths();
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_EQ(TakePaths(), c.fPaths);
        EXPECT_EQ(Dump(fRoot), FreshDump(Page(c.fAfter)));
    }
}

// A class given to the document element restyles what it holds: the page
// ends laid out as a make of the changed document lays it out.
TEST_F(PageChangeTableTest, AClassOfTheDocumentElementRestylesThePage)
{
    ASSERT_TRUE(Load("<html><head><style>.x p { margin-left: 30px }</style></head><body><p>one</p></body></html>"));
    Settle();
    const std::string before = Dump(fRoot);
    ASSERT_EQ(SetAttr(TTree_Parent(&Outline()->fTree, TPageOutline_BodyElement(Outline())), "class", "x"), 0);
    Settle();
    const std::string after = Dump(fRoot);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, WholeRemakeDump());
}

// The debug output names how an attribute's new style was acted on.
TEST_F(PageChangeTableTest, TheDebugOutputNamesHowAnAttributeChangeWasActedOn)
{
    const struct {
        const char* fStyle;
        const char* fText;
    } cases[] = {{"color:blue", "redraw by ChangeAttribute\n"}, {"margin-left:30px", "reformat by ChangeAttribute\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fStyle);
        ASSERT_TRUE(Load(Page("<div id=a>one</div><div>two</div>")));
        Settle();
        std::string text;
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        depot->fDebugPrinter = {[](void* user, const char* line) { *static_cast<std::string*>(user) += line; }, &text};
        ASSERT_EQ(SetAttr(ById("a"), "style", c.fStyle), 0);
        Settle();
        depot->fDebugPrinter = {};
        EXPECT_EQ(text, c.fText);
    }
}

// The page's background follows a change of the body's or the document
// element's own background.
TEST_F(PageChangeTableTest, ABackgroundChangedOnTheBodyOrTheDocumentElementColoursThePage)
{
    const struct {
        const char* fName;
        bool fOnBody;
        const char* fAttribute;
        const char* fValue;
        uint32_t fColour;
    } cases[] = {
        {"the body's colour attribute", true, "bgcolor", "#00ff00", 0x00FF00u},
        {"the body's style", true, "style", "background-color: #ff0000", 0xFF0000u},
        {"the document element's style", false, "style", "background-color: #0000ff", 0x0000FFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(Page("<p>one</p>")));
        Settle();
        const tova_pix body = TPageOutline_BodyElement(Outline());
        ASSERT_EQ(SetAttr(c.fOnBody ? body : TTree_Parent(&Outline()->fTree, body), c.fAttribute, c.fValue), 0);
        Settle();
        EXPECT_EQ(TBrowserPane_PageLayout(fRoot)->fCanvasColor, c.fColour);
    }
}

}  // namespace

namespace {

class PageChangeQueueTest : public PageMutationTest {
protected:
    THTMLPageMaker* Made() { return Maker(fRoot); }
    int32_t Queued()
    {
        TTree* queue = &Made()->fMutations.fQueue;
        int32_t n = 0;
        if (!Made()->fMutations.fUp) return 0;
        for (tova_pix at = TTree_FirstChild(queue, TTree_Root(queue)); at; at = TTree_Next(queue, at)) ++n;
        return n;
    }
    static std::string Hex(tova_pix pix)
    {
        char text[16];
        snprintf(text, sizeof text, "%x", unsigned(pix));
        return text;
    }
    std::string DumpText()
    {
        TovaClearDebugText();
        THTMLMutateManager_Dump(Made());
        return TovaDebugText();
    }
};

// A style attribute changed while changes wait is made in its turn behind them.
TEST_F(PageChangeQueueTest, AStyleChangedWhileChangesWaitIsMadeBehindThem)
{
    ASSERT_TRUE(Load(Page("<div id=a>one</div><div id=b>two</div>")));
    Settle();
    const std::string before = Dump(fRoot);
    ASSERT_EQ(TPageMaker_RequestRestyle(&Made()->fBase, ById("a"), 0), 0);
    ASSERT_EQ(SetAttr(ById("b"), "style", "margin-left:30px"), 0);
    EXPECT_EQ(Queued(), 2);
    Settle();
    const std::string after = Dump(fRoot);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, WholeRemakeDump());
}

// Two restyles of one element asked before the queue runs are one item with
// both flags; while it waits, a structural change is refused to be offered
// again, and the queries name what is changing.
TEST_F(PageChangeQueueTest, RestylesOfOneElementMergeAndAChangeWaitsForTheQueue)
{
    ASSERT_TRUE(Load(Page("<div id=a>one <b id=in>two</b></div><div id=b>three</div>")));
    Settle();
    EXPECT_EQ(DumpText(), "---- MutateManager ----\n") << "an empty queue prints its title alone";
    const tova_pix a = ById("a"), b = ById("b"), in = ById("in");
    // Made before the queue fills: while it waits, nodes outside the document cannot change either.
    const tova_pix p = NewElement("p", "new");
    ASSERT_NE(p, tova_pix_nil);
    ASSERT_EQ(TPageMaker_RequestRestyle(&Made()->fBase, a, 1), 0);
    ASSERT_EQ(TPageMaker_RequestRestyle(&Made()->fBase, a, 2), 0);
    EXPECT_EQ(Queued(), 1);
    const THTMLMutateItem item =
        TTree_ReadItem<THTMLMutateItem>(&Made()->fMutations.fQueue, TTree_FirstChild(&Made()->fMutations.fQueue,
                                                                                     TTree_Root(&Made()->fMutations.fQueue)));
    EXPECT_EQ(item.fType, TOVA_HTMLMUTATE_STYLE);
    EXPECT_EQ(item.fFlags, TOVA_HTMLMUTATE_FLAG_OBJECTS | TOVA_HTMLMUTATE_FLAG_PAGESTYLES);
    EXPECT_EQ(DumpText(), "---- MutateManager ----\nstyle: Parent [HTMLElement " + Hex(TTree_Parent(&Outline()->fTree, a)) +
                              " body] ChildStart [HTMLElement " + Hex(a) + " div] ChildEnd [HTMLElement " + Hex(a) +
                              " div] requester = 0\n");
    // The layout of the restyled element and what lies in it is still to come; the other's is not.
    EXPECT_TRUE(TPageMaker_IsInPendingChange(&Made()->fBase, in));
    EXPECT_FALSE(TPageMaker_IsInPendingMutation(&Made()->fBase, in)) << "a restyle changes no nodes";
    EXPECT_EQ(NewElement("p", "other"), tova_pix_nil);
    const tova_pix body = TTree_Parent(&Outline()->fTree, b);
    EXPECT_EQ(TNetDoc_InsertNodes(Doc(), body, b, p, p, 0), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Queued(), 1);
    Settle();
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(TakePaths(), "remake");
    ASSERT_EQ(TNetDoc_InsertNodes(Doc(), body, b, p, p, 0), 0) << "offered again, it is taken";
    Settle();
    EXPECT_EQ(Dump(fRoot), FreshDump(Page("<div id=a>one <b id=in>two</b></div><p>new</p><div id=b>three</div>")));
}

// A structural change queued and not yet worked off: the nodes it moves and
// the parent it changes are still changing, a node beside them is not, and
// no item asked for it.
TEST_F(PageChangeQueueTest, TheQueriesNameWhatAQueuedRemovalTouches)
{
    ASSERT_TRUE(Load(Page("<div id=p1><span id=x>gone</span> stays</div><div id=p2><b id=y>beside</b></div>")));
    Settle();
    const tova_pix x = ById("x"), p1 = ById("p1"), y = ById("y");
    // The class's slot queues without the progress step the document's operation runs after it.
    ASSERT_EQ(Made()->fBase.fClass->fNodesRemoved(&Made()->fBase, p1, x, x, 0), 0);
    EXPECT_EQ(Queued(), 1);
    EXPECT_TRUE(TPageMaker_IsInPendingMutation(&Made()->fBase, TTree_FirstChild(&Outline()->fTree, x)));
    EXPECT_TRUE(TPageMaker_IsInPendingMutation(&Made()->fBase, p1));
    EXPECT_FALSE(TPageMaker_IsInPendingMutation(&Made()->fBase, y));
    EXPECT_TRUE(TPageMaker_IsInPendingChange(&Made()->fBase, x));
    EXPECT_FALSE(TPageMaker_IsInPendingChange(&Made()->fBase, y)) << "its layout is made and nothing queued touches it";
    EXPECT_FALSE(TPageMaker_IsMutationRequester(&Made()->fBase, x)) << "no node asked for the change";
    Settle();
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(Dump(fRoot), FreshDump(Page("<div id=p1> stays</div><div id=p2><b id=y>beside</b></div>")));
}

// A change to a page still being made is applied before the walks reach it:
// what is made after it is made from the changed document.
TEST_F(PageChangeQueueTest, AChangeWhileThePageIsMadeIsMadeWithTheRest)
{
    ASSERT_TRUE(LoadPageText(fRoot, Page("<div id=a>one</div><div id=b>two</div>").c_str()));
    for (int32_t i = 0; i < 200 && !(Doc() && (Outline()->fFlag & TOVA_OUTLINE_DOCTREEREADY)); ++i)
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    const tova_pix a = ById("a");
    ASSERT_NE(a, tova_pix_nil);
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, a), a, a, 0), 0);
    Settle();
    EXPECT_EQ(Dump(fRoot), FreshDump(Page("<div id=b>two</div>")));
}

}  // namespace

namespace {

class PageAttributeTest : public PageMutationTest {
public:
    // The depot record of a form or of a form control.
    tova_pix Record(const char* id)
    {
        const tova_pix element = ById(id);
        const bool form = TPageOutline_HTMLToken(&TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline,
                                                 element) == TOVA_HTML_TAG_FORM;
        return tova_pix(THTMLPageMaker_ElementWord(
            Maker(fRoot), element,
            form ? TOVA_HTML_WORD(uFormElement.fPageForm) : TOVA_HTML_WORD(uControlElement.fPageInput)));
    }
    TPageDepot* Depot() { return TBrowserPane_PageDepot(fRoot); }
};

// A form's and its controls' attributes set by a script reach their depot
// records as the page maker would have read them.
TEST_F(PageAttributeTest, FormAndControlAttributesReachTheirRecords)
{
    host_controls::Install(&fDisplay);
    ASSERT_TRUE(Load(Page("<form id=f action=\"a.cgi\"><input id=t name=t><input id=c type=checkbox>"
                          "<textarea id=x></textarea><select id=s><option id=o>one</option><option>two</option>"
                          "</select><button id=b>go</button></form>")));
    Settle();
    ASSERT_NE(Record("f"), tova_pix_nil);
    ASSERT_NE(Record("t"), tova_pix_nil);
    const struct {
        const char* fId;
        const char* fName;
        const char* fValue;
        std::function<int32_t(PageAttributeTest*)> fRead;
        int32_t fExpected;
    } rows[] = {
        {"f", "method", "POST", [](PageAttributeTest* t) { return int32_t(TPageDepot_ReadForm(t->Depot(), t->Record("f")).fMethod); }, 3},
        {"f", "method", "dialog", [](PageAttributeTest* t) { return int32_t(TPageDepot_ReadForm(t->Depot(), t->Record("f")).fMethod); }, 1},
        {"f", "enctype", "Multipart/Form-Data", [](PageAttributeTest* t) { return int32_t(TPageDepot_ReadForm(t->Depot(), t->Record("f")).fEncoding); }, 4},
        {"f", "enctype", "text/plain", [](PageAttributeTest* t) { return int32_t(TPageDepot_ReadForm(t->Depot(), t->Record("f")).fEncoding); }, 2},
        {"c", "checked", "", [](PageAttributeTest* t) {
             tova_bool on = tova_false;
             (void)TPageDepot_GetInputChecked(t->Depot(), t->Record("c"), &on, TOVA_INPUT_FLAG_DEFAULT);
             return int32_t(on);
         }, 1},
        {"t", "size", "7px", [](PageAttributeTest* t) { return TPageDepot_ReadInput(t->Depot(), t->Record("t")).fSize; }, 7},
        {"t", "size", "wide", [](PageAttributeTest* t) { return TPageDepot_ReadInput(t->Depot(), t->Record("t")).fSize; }, 20},
        {"s", "size", "3", [](PageAttributeTest* t) { return TPageDepot_ReadInput(t->Depot(), t->Record("s")).fSize; }, 3},
        {"o", "selected", "", [](PageAttributeTest* t) {
             tova_bool on = tova_false;
             (void)TPageDepot_GetOptionSelected(t->Depot(), t->Record("o"), &on, TOVA_INPUT_FLAG_DEFAULT);
             return int32_t(on);
         }, 1},
        {"x", "cols", "30", [](PageAttributeTest* t) { return TPageDepot_ReadInput(t->Depot(), t->Record("x")).fColumns; }, 30},
        {"x", "cols", "0", [](PageAttributeTest* t) { return TPageDepot_ReadInput(t->Depot(), t->Record("x")).fColumns; }, 20},
        {"b", "name", "go", [](PageAttributeTest* t) {
             const TString name = TPageDepot_ReadInput(t->Depot(), t->Record("b")).fName;
             return name ? TString_Length(name) : -1;
         }, 2},
        {"t", "value", "typed", [](PageAttributeTest* t) {
             TString text = tova_vhandle_nil;
             if (TPageDepot_GetInputValueText(t->Depot(), t->Record("t"), TOVA_INPUT_FLAG_DEFAULT, &text) != 0) return -1;
             const int32_t length = TString_Length(text);
             tova_std_vhandle_free(text);
             return length;
         }, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fName) + "=" + row.fValue);
        ASSERT_EQ(SetAttr(ById(row.fId), row.fName, row.fValue), 0);
        EXPECT_EQ(row.fRead(this), row.fExpected);
    }
    // The host measures its controls the same whatever their size: no line is laid out again.
    (void)TakePaths();
    ASSERT_EQ(SetAttr(ById("t"), "size", "9"), 0);
    EXPECT_EQ(TakePaths(), "");
}

// A link whose href goes follows no URL; given one again, it follows that.
TEST_F(PageAttributeTest, ALinkWithoutItsHrefFollowsNoURL)
{
    ASSERT_TRUE(Load(Page("<p><a id=l href=\"one.html\">link</a></p>")));
    Settle();
    const auto anchor = [&] {
        const tova_pix target = TPageEditor_FindElementEventTarget(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("l")));
        const tova_pix listener =
            target ? TPageDepot_FindListener(Depot(), target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC) : tova_pix_nil;
        return listener ? TPageDepot_ReadListener(Depot(), listener) : TPageListener{};
    };
    // The link is where the focus goes first, while it is one.
    const auto first_focus = [&] { return Depot()->fFocusEnds[0]; };
    const tova_pix target = TPageEditor_FindElementEventTarget(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("l")));
    ASSERT_NE(anchor().fValue, 0u);
    ASSERT_EQ(first_focus(), target);
    // Focused, it loses the focus with its href, and is not the focus to go back to.
    TPageFocusTarget* focused = TPageDepot_TakenTargetOf(fRoot, target, tova_false);
    ASSERT_NE(focused, nullptr);
    (void)TBrowserWindow_ChangeFocus(fRoot->fWindow, fRoot, focused, 0, 0, 0);
    ASSERT_EQ(TPageDepot_FocusState(fRoot)->fFocused, focused);
    ASSERT_EQ(TNetDoc_RemoveAttribute(Doc(), ById("l"), nullptr, 0, "href", 4, 0), 0);
    EXPECT_EQ(anchor().fValue, 0u);
    EXPECT_EQ(anchor().fAcceptEventType, TOVA_PAGEEVENT_TYPEID_NONE);
    EXPECT_EQ(first_focus(), tova_pix_nil);
    EXPECT_EQ(TPageDepot_FocusState(fRoot)->fFocused, nullptr);
    EXPECT_NE(TPageDepot_FocusState(fRoot)->fLastFocused, focused);
    ASSERT_EQ(SetAttr(ById("l"), "href", "two.html"), 0);
    EXPECT_NE(anchor().fValue, 0u);
    EXPECT_EQ(anchor().fAcceptEventType, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE);
    EXPECT_EQ(first_focus(), target);
}

// The focus on another link stays where it is when one loses its href.
TEST_F(PageAttributeTest, TheFocusOnAnotherLinkStaysWhenALinkLosesItsHref)
{
    ASSERT_TRUE(Load(Page("<p><a id=l href=\"one.html\">one</a> <a id=m href=\"two.html\">two</a></p>")));
    Settle();
    const tova_pix other = TPageEditor_FindElementEventTarget(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("m")));
    TPageFocusTarget* focused = TPageDepot_TakenTargetOf(fRoot, other, tova_false);
    ASSERT_NE(focused, nullptr);
    (void)TBrowserWindow_ChangeFocus(fRoot->fWindow, fRoot, focused, 0, 0, 0);
    ASSERT_EQ(TNetDoc_RemoveAttribute(Doc(), ById("l"), nullptr, 0, "href", 4, 0), 0);
    EXPECT_EQ(TPageDepot_FocusState(fRoot)->fFocused, focused);
}

}  // namespace

namespace {

class PageRemakeTest : public PageMutationTest {};

// An element the pointer pressed on that a script then removes is no longer
// the one the press began on: the release finds no item of it.
TEST_F(PageRemakeTest, AnElementPressedOnAndRemovedIsForgotten)
{
    ASSERT_TRUE(Load(Page("<div id=a>pressed here</div><p>after</p>")));
    Settle();
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("a"));
    TRect bounds{};
    int32_t first_x = 0, top_line = 0;
    ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), layout, &bounds, &first_x, &top_line, tova_true), 1);
    (void)TPageEditor_PointerSelection(Editor(), TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, layout, bounds.fX + 2, bounds.fY + 2,
                                       0, tova_true);
    ASSERT_EQ(Editor()->fAnchorElement, layout);
    const tova_pix a = ById("a");
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, a), a, a, 0), 0);
    Settle();
    EXPECT_EQ(Editor()->fAnchorElement, tova_pix_nil);
}

// Making a page's layout again gives back all the old one held: the items
// beside the tree (root inlines, line roots, float roots, overhang records)
// go with their boxes, so that a page changed over and over does not grow.
TEST_F(PageRemakeTest, ALayoutMadeAgainHoldsNoMoreItemsThanBefore)
{
    ASSERT_TRUE(Load(Page("<div id=a>one <b>two</b> three</div><p>x<span style=\"float:left\">y</span></p>"
                          "<table><tr><td>cell</td></tr></table><ul><li>item</li></ul><marquee>moving</marquee>"
                          "<div style=\"position:absolute;top:4px\">placed</div><p><img src=\"x.gif\" width=8 height=8></p>")));
    Settle();
    const int32_t before = Editor()->fTree.fBag.fItems;
    for (const char* style : {"display:none", "display:block"}) {
        ASSERT_EQ(SetAttr(ById("a"), "style", style), 0);
        Settle();
    }
    EXPECT_EQ(TakePaths(), "remake remake");
    EXPECT_EQ(Editor()->fTree.fBag.fItems, before);
    // An element that leaves the document for good takes its layout item with it.
    const tova_pix a = ById("a");
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, a), a, a, 0), 0);
    Settle();
    const int32_t left = Editor()->fTree.fBag.fItems;
    (void)FreshDump(Page("<p>x<span style=\"float:left\">y</span></p>"
                         "<table><tr><td>cell</td></tr></table><ul><li>item</li></ul><marquee>moving</marquee>"
                         "<div style=\"position:absolute;top:4px\">placed</div><p><img src=\"x.gif\" width=8 height=8></p>"));
    EXPECT_EQ(left, EditorOf(fFresh)->fTree.fBag.fItems);
}

}  // namespace

namespace {

class PageStylePropertyTest : public PageMutationTest {
protected:
    std::string StyleText(tova_pix element)
    {
        int32_t offset = 0, length = 0;
        if (!TPageOutline_GetAttribute(Outline(), element, "style", 5, -1, &offset, &length) || offset < 0) return "";
        const std::string text(TPageOutline_LockContent(Outline()) + offset, size_t(length));
        TPageOutline_UnlockContent(Outline());
        return text;
    }
};

// One property of an element's style set by a script: the other
// declarations stay (a semicolon inside quotes or brackets is no end), the
// property's old one goes, its new one comes last; the page restyles by
// the change's size.
TEST_F(PageStylePropertyTest, APropertySetReplacesItsDeclarationAndKeepsTheOthers)
{
    ASSERT_TRUE(Load(Page("<div id=a style=\"margin-left:4px;; COLOR:red; background-image:url('x;y.gif')\">one</div>")));
    Settle();
    const tova_pix a = ById("a");
    const struct {
        const char* fProperty;
        const char* fValue;
        tova_bool fImportant;
        const char* fStyle;
        const char* fPaths;
    } rows[] = {
        {"color", "blue", tova_false, "margin-left:4px; background-image:url('x;y.gif'); color: blue", "redraw"},
        {"margin-left", "9px", tova_true,
         "background-image:url('x;y.gif'); color: blue; margin-left: 9px !important", "reformat"},
        {"Color", "", tova_false, "background-image:url('x;y.gif'); margin-left: 9px !important", "redraw"},
        // A property whose name begins another's leaves that one alone.
        {"margin", "2px", tova_false, "background-image:url('x;y.gif'); margin-left: 9px !important; margin: 2px",
         "reformat"},
        // A value the property's parser refuses leaves the declarations as they are.
        {"margin", "wide", tova_false, "background-image:url('x;y.gif'); margin-left: 9px !important; margin: 2px",
         ""},
        {"color", "nocolour", tova_true, "background-image:url('x;y.gif'); margin-left: 9px !important; margin: 2px",
         ""},
    };
    (void)TakePaths();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fProperty);
        ASSERT_EQ(THTMLPageMaker_SetStyleProperty(Maker(fRoot), a, row.fProperty, int32_t(strlen(row.fProperty)),
                                                  row.fValue, int32_t(strlen(row.fValue)), row.fImportant, 0),
                  0);
        EXPECT_EQ(StyleText(a), row.fStyle);
        Settle();
        EXPECT_EQ(TakePaths(), row.fPaths);
        EXPECT_EQ(Dump(fRoot), FreshDump(Page((std::string("<div id=a style=\"") + row.fStyle + "\">one</div>").c_str())));
    }
    EXPECT_EQ(THTMLPageMaker_SetStyleProperty(Maker(fRoot), a, nullptr, 0, "x", 1, tova_false, 0), TOVA_E_INVAL);
}

}  // namespace

namespace {

class PageOptionChangeTest : public PageMutationTest {
public:
    TPageDepot* Depot() { return TBrowserPane_PageDepot(fRoot); }
    // The texts of the select's options as its record holds them, in order.
    std::string Options(const char* select)
    {
        const tova_pix record = tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById(select), TOVA_HTML_WORD(uControlElement.fPageInput)));
        std::string out;
        for (int32_t n = 0; const tova_pix option = TPageDepot_NthOption(Depot(), record, tova_pix_nil, n); ++n) {
            const TString text = TPageDepot_ReadInput(Depot(), option).fOptionText;
            out += out.empty() ? "" : " ";
            if (text) {
                out.append(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
                tova_std_vhandle_unlock(text);
            }
        }
        return out + " (" + std::to_string(TPageDepot_ReadInput(Depot(), record).fOptionCount) + ")";
    }
    tova_pix ParentOf(const char* id) { return TTree_Parent(&Outline()->fTree, ById(id)); }
    TBrowserPane* Root() { return fRoot; }
};

// Options that leave a select that stays leave its control; options put
// into a select join it where they now stand; a select that goes keeps its own.
TEST_F(PageOptionChangeTest, ASelectShowsTheOptionsItHoldsNow)
{
    host_controls::Install(&fDisplay);
    const char* const kSelects = "<form><select id=s><option id=a>one</option><optgroup id=g label=G>"
                                 "<option id=b>two</option><option id=c>three</option></optgroup></select>"
                                 "<select id=t><option id=d>four</option></select></form>";
    const struct {
        const char* fName;
        std::function<int32_t(PageOptionChangeTest*)> fChange;
        const char* fS;
        const char* fT;
    } cases[] = {
        {"an option removed", [](PageOptionChangeTest* t) {
             return TNetDoc_RemoveNodes(t->Doc(), t->ParentOf("b"), t->ById("b"), t->ById("b"), 0);
         }, "one three (2)", "four (1)"},
        {"a group removed", [](PageOptionChangeTest* t) {
             return TNetDoc_RemoveNodes(t->Doc(), t->ById("s"), t->ById("g"), t->ById("g"), 0);
         }, "one (1)", "four (1)"},
        {"an option moved to the other select", [](PageOptionChangeTest* t) {
             return TNetDoc_InsertNodes(t->Doc(), t->ById("t"), t->ById("d"), t->ById("a"), t->ById("a"), 0);
         }, "two three (2)", "one four (2)"},
        {"an option moved to the front", [](PageOptionChangeTest* t) {
             return TNetDoc_InsertNodes(t->Doc(), t->ById("s"), t->ById("a"), t->ById("c"), t->ById("c"), 0);
         }, "three one two (3)", "four (1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(Page(kSelects)));
        Settle();
        ASSERT_EQ(Options("s"), "one two three (3)");
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_EQ(Options("s"), c.fS);
        EXPECT_EQ(Options("t"), c.fT);
        EXPECT_FALSE(Maker(fRoot)->fFlag & TOVA_HTMLPMAKER_FAILED) << "the page is whole";
    }
}

// A select, option or group a script makes and gives an attribute before
// putting it into the page keeps what it was given: the attribute is read as
// the record is made, and a refused one reached the record as none (a
// group's empty label, a single-choice select).
TEST_F(PageOptionChangeTest, AControlAScriptBuildsKeepsWhatItWasGivenBeforeItJoins)
{
    host_controls::Install(&fDisplay);
    const auto label = [](const TPageInput& input) {
        if (!input.fLabel) return std::string("(none)");
        std::string text(static_cast<const char*>(tova_std_vhandle_lock(input.fLabel)), size_t(TString_Length(input.fLabel)));
        tova_std_vhandle_unlock(input.fLabel);
        return text;
    };
    const auto many = [](const TPageInput& input) {
        return std::string(input.fInputFlag & TOVA_PAGEINPUT_FLAG_MULTIPLE ? "many" : "one");
    };
    const struct {
        const char* fTag;
        const char* fParent;
        const char* fAttribute;
        const char* fValue;
        std::function<std::string(const TPageInput&)> fRead;
        const char* fExpected;
    } rows[] = {
        {"optgroup", "s", "label", "G", label, "G"},
        {"option", "s", "label", "G", label, "G"},
        {"select", "f", "multiple", "", many, "many"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fTag);
        ASSERT_TRUE(Load(Page("<form id=f><select id=s><option id=a>one</option></select></form>")));
        Settle();
        tova_pix made = tova_pix_nil;
        ASSERT_EQ(TNetDoc_CreateElement(Doc(), row.fTag, int32_t(strlen(row.fTag)), 0, &made), 0);
        ASSERT_EQ(TNetDoc_SetAttribute(Doc(), made, nullptr, 0, nullptr, 0, row.fAttribute,
                                       int32_t(strlen(row.fAttribute)), row.fValue, int32_t(strlen(row.fValue)), 0),
                  0);
        ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById(row.fParent), tova_pix_nil, made, made, 0), 0);
        Settle();
        const tova_pix record =
            tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), made, TOVA_HTML_WORD(uControlElement.fPageInput)));
        ASSERT_NE(record, tova_pix_nil);
        EXPECT_EQ(row.fRead(TPageDepot_ReadInput(Depot(), record)), row.fExpected);
    }
}

// Options whose texts a script changes one after another, before the page
// maker has come round, all show their new texts, however the text changed.
TEST_F(PageOptionChangeTest, EveryOptionShowsTheTextItWasGiven)
{
    host_controls::Install(&fDisplay);
    const char* const kSelect = "<form><select id=s><option id=a>one</option><option id=b>two</option>"
                                "<option id=c>three</option><option id=d>four</option></select></form>";
    const auto replaced = [](PageOptionChangeTest* t, const char* id, const char* text, uint32_t flags) {
        return TNetDoc_ParseRange(t->Doc(), t->ById(id), text, int32_t(strlen(text)), TOVA_NETDOC_RANGE_CHILDREN,
                                  flags, tova_pix_nil, nullptr);
    };
    const struct {
        const char* fName;
        std::function<int32_t(PageOptionChangeTest*)> fChange;
    } cases[] = {
        {"as text", [&](PageOptionChangeTest* t) { return replaced(t, "b", "dos", TOVA_HTML_RANGE_PLAINTEXT); }},
        {"as markup", [&](PageOptionChangeTest* t) { return replaced(t, "b", "dos", 0); }},
        {"in its text node", [](PageOptionChangeTest* t) {
             return TNetDoc_SetText(t->Doc(), TTree_FirstChild(&t->Outline()->fTree, t->ById("b")), "dos", 3, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(Page(kSelect)));
        Settle();
        ASSERT_EQ(Options("s"), "one two three four (4)");
        ASSERT_EQ(replaced(this, "a", "uno", TOVA_HTML_RANGE_PLAINTEXT), 0);
        ASSERT_EQ(c.fChange(this), 0);
        ASSERT_EQ(replaced(this, "d", "cuatro", TOVA_HTML_RANGE_PLAINTEXT), 0);
        Settle();
        EXPECT_EQ(Options("s"), "uno dos three cuatro (4)");
        EXPECT_FALSE(Maker(fRoot)->fFlag & TOVA_HTMLPMAKER_FAILED) << "the page is whole";
    }
}

// What was typed into a text area, or put there by a script, stays when a
// change elsewhere in the form makes the text area again; one nobody
// edited shows the text its page now gives it.
TEST_F(PageOptionChangeTest, ATextAreaKeepsWhatWasTypedWhenItIsMadeAgain)
{
    host_controls::Install(&fDisplay);
    ASSERT_TRUE(Load(Page("<form><textarea id=a>a0</textarea><input id=i value=i0><textarea id=c>c0</textarea>"
                          "</form>")));
    Settle();
    constexpr int32_t kInputWord = TOVA_HTML_WORD(uControlElement.fPageInput);
    const auto record = [&](const char* id) { return tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById(id), kInputWord)); };
    const auto text = [&](const char* id, int32_t flags) {
        TString got = tova_vhandle_nil;
        std::string out = TPageDepot_GetInputValueText(Depot(), record(id), flags, &got) == 0 ? "" : "?";
        if (got) {
            out.append(static_cast<const char*>(tova_std_vhandle_lock(got)), size_t(TString_Length(got)));
            tova_std_vhandle_unlock(got);
            tova_std_vhandle_free(got);
        }
        return out;
    };
    ASSERT_EQ(TPageDepot_SetInputValueText(Depot(), record("a"), "typed", 5, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_UPDATE), 0);
    ASSERT_EQ(TNetDoc_ParseRange(Doc(), ById("c"), "c1", 2, TOVA_NETDOC_RANGE_CHILDREN, 0, tova_pix_nil, nullptr), 0);
    Settle();
    EXPECT_EQ(text("a", TOVA_INPUT_FLAG_VALUE) + "," + text("a", TOVA_INPUT_FLAG_DEFAULT), "typed,a0");
    EXPECT_EQ(text("c", TOVA_INPUT_FLAG_VALUE) + "," + text("c", TOVA_INPUT_FLAG_DEFAULT), "c1,c1");
    // The text itself changed where it stands: the page's text is new, what was typed stays.
    ASSERT_EQ(TNetDoc_SetText(Doc(), TTree_FirstChild(&Outline()->fTree, ById("c")), "c2", 2, 0), 0);
    ASSERT_EQ(TNetDoc_SetText(Doc(), TTree_FirstChild(&Outline()->fTree, ById("a")), "a2", 2, 0), 0);
    Settle();
    EXPECT_EQ(text("c", TOVA_INPUT_FLAG_VALUE) + "," + text("c", TOVA_INPUT_FLAG_DEFAULT), "c2,c2");
    EXPECT_EQ(text("a", TOVA_INPUT_FLAG_VALUE) + "," + text("a", TOVA_INPUT_FLAG_DEFAULT), "typed,a2");
    // The record holds it too, and the edit still counts as one the page did not give.
    const TString held = TPageDepot_ReadInput(Depot(), record("a")).fValue;
    ASSERT_TRUE(held);
    EXPECT_TRUE(TString_IsEqualCS(held, "typed"));
    EXPECT_TRUE(TPageDepot_IsInputChanged(Depot(), record("a")));
}

// The names of the form's controls as its record holds them, in order.
std::string ControlsOf(PageOptionChangeTest* t, const char* form)
{
    const tova_pix record = tova_pix(THTMLPageMaker_ElementWord(t->Maker(t->Root()), t->ById(form), TOVA_HTML_WORD(uFormElement.fPageForm)));
    std::string out;
    for (tova_pix p = TPageDepot_NextPageInput(t->Depot(), tova_pix_nil, record); p;
         p = TPageDepot_NextPageInput(t->Depot(), p, record)) {
        const TString name = TPageDepot_ReadInput(t->Depot(), p).fName;
        out += out.empty() ? "" : " ";
        if (name) {
            out.append(static_cast<const char*>(tova_std_vhandle_lock(name)), size_t(TString_Length(name)));
            tova_std_vhandle_unlock(name);
        }
    }
    return out;
}

// Controls that leave a form are no longer sent with it; those put into
// another are sent with that one.
TEST_F(PageOptionChangeTest, AFormHoldsTheControlsItHoldsNow)
{
    host_controls::Install(&fDisplay);
    const char* const kForms = "<form id=f><input id=a name=a><input id=b name=b><div id=d><textarea id=c name=c>"
                               "</textarea></div></form><form id=g><input id=x name=x></form><p id=k>k</p>";
    const struct {
        const char* fName;
        std::function<int32_t(PageOptionChangeTest*)> fChange;
        const char* fF;
        const char* fG;
    } cases[] = {
        {"an input removed", [](PageOptionChangeTest* t) {
             return TNetDoc_RemoveNodes(t->Doc(), t->ById("f"), t->ById("b"), t->ById("b"), 0);
         }, "a c", "x"},
        {"a block holding a text area removed", [](PageOptionChangeTest* t) {
             return TNetDoc_RemoveNodes(t->Doc(), t->ById("f"), t->ById("d"), t->ById("d"), 0);
         }, "a b", "x"},
        {"an input moved to the other form", [](PageOptionChangeTest* t) {
             return TNetDoc_InsertNodes(t->Doc(), t->ById("g"), tova_pix_nil, t->ById("a"), t->ById("a"), 0);
         }, "b c", "x a"},
        {"an input moved out of its form", [](PageOptionChangeTest* t) {
             return TNetDoc_InsertNodes(t->Doc(), t->ById("k"), tova_pix_nil, t->ById("b"), t->ById("b"), 0);
         }, "a c", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(Page(kForms)));
        Settle();
        ASSERT_EQ(ControlsOf(this, "f"), "a b c");
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_EQ(ControlsOf(this, "f"), c.fF);
        EXPECT_EQ(ControlsOf(this, "g"), c.fG);
    }
}

// Controls whose elements are deleted (no script holds them) lose their
// host controls; their records no longer name the elements.
TEST_F(PageOptionChangeTest, DeletedControlsGiveBackTheirHostControls)
{
    host_controls::Install(&fDisplay);
    ASSERT_TRUE(Load(Page("<form id=f><input id=a name=a><div id=d><textarea id=c name=c></textarea>"
                          "<select id=s><option id=o>one</option></select></div></form>")));
    Settle();
    const size_t made = host_controls::gTexts.size();
    ASSERT_GE(made, 2u);
    constexpr int32_t kInputWord = TOVA_HTML_WORD(uControlElement.fPageInput);
    const tova_pix records[] = {tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById("c"), kInputWord)),
                                tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById("s"), kInputWord)),
                                tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById("o"), kInputWord))};
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), ById("f"), ById("d"), ById("d"), 0), 0);
    Settle();
    EXPECT_LT(host_controls::gTexts.size(), made);
    for (const tova_pix record : records) {
        EXPECT_EQ(TPageDepot_ReadInput(Depot(), record).fElement, tova_pix_nil);
        EXPECT_EQ(TPageDepot_ReadInput(Depot(), record).fHostWidget, nullptr);
    }
    EXPECT_EQ(ControlsOf(this, "f"), "a");
}

// A text area a script makes has its record and host control before it is
// put into the page, sized by the browser's defaults; put into a form, it
// is that form's control.
TEST_F(PageOptionChangeTest, AScriptsNewTextAreaHasItsControlAtOnce)
{
    host_controls::Install(&fDisplay);
    ASSERT_TRUE(Load(Page("<form id=f><input id=a name=a></form>")));
    Settle();
    const size_t made = host_controls::gTexts.size();
    const tova_pix area = NewElement("textarea"), para = NewElement("p");
    ASSERT_NE(area, tova_pix_nil);
    const tova_pix record = tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), area, TOVA_HTML_WORD(uControlElement.fPageInput)));
    ASSERT_NE(record, tova_pix_nil);
    EXPECT_EQ(THTMLPageMaker_ElementWord(Maker(fRoot), para, TOVA_HTML_WORD(uControlElement.fPageInput)), 0u) << "other elements wait to be laid out";
    const TPageInput input = TPageDepot_ReadInput(Depot(), record);
    EXPECT_EQ(input.fInputType, TOVA_PAGEINPUT_TEXTAREA);
    EXPECT_EQ(input.fRows, THTMLPageMaker_TextAreaDefault(Depot(), tova_false));
    EXPECT_EQ(input.fColumns, THTMLPageMaker_TextAreaDefault(Depot(), tova_true));
    EXPECT_EQ(host_controls::gTexts.size(), made + 1);
    ASSERT_EQ(SetAttr(area, "name", "t"), 0);
    ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById("f"), tova_pix_nil, area, area, 0), 0);
    Settle();
    EXPECT_EQ(ControlsOf(this, "f"), "a t");
    EXPECT_EQ(THTMLPageMaker_ElementWord(Maker(fRoot), area, TOVA_HTML_WORD(uControlElement.fPageInput)), uintptr_t(record)) << "the same record";
}

// A value or a name that would end its declaration and begin others, or
// leave a quote or a bracket open across the declarations set after it, is
// no value of the one property: nothing changes, and a property set later
// still takes effect.
TEST_F(PageStylePropertyTest, AValueThatWouldSpillIntoOtherDeclarationsChangesNothing)
{
    const struct {
        const char* fProperty;
        const char* fValue;
    } rows[] = {
        {"width", "10px;width:50px"},
        {"width", "10px; margin-top: 30px"},
        {"width:50px;x", "1"},
        {"margin-top:30px;width", "10px"},
        {"font-family", "'abc"},
        {"font-family", "\"abc"},
        {"font-family", "abc\\"},
        {"background-image", "url('x.gif'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fProperty) + " " + row.fValue);
        ASSERT_TRUE(Load(Page("<div id=a style=\"margin-left:4px\">one</div>")));
        Settle();
        const tova_pix a = ById("a");
        ASSERT_EQ(THTMLPageMaker_SetStyleProperty(Maker(fRoot), a, row.fProperty, int32_t(strlen(row.fProperty)),
                                                  row.fValue, int32_t(strlen(row.fValue)), tova_false, 0),
                  0);
        ASSERT_EQ(THTMLPageMaker_SetStyleProperty(Maker(fRoot), a, "margin-right", 12, "7px", 3, tova_false, 0), 0);
        Settle();
        EXPECT_EQ(StyleText(a), "margin-left:4px; margin-right: 7px");
        EXPECT_EQ(Dump(fRoot), FreshDump(Page("<div id=a style=\"margin-left:4px; margin-right: 7px\">one</div>")));
    }
    // Quotes and brackets that close keep what they hold, semicolons too.
    ASSERT_TRUE(Load(Page("<div id=a style=\"margin-left:4px\">one</div>")));
    Settle();
    const tova_pix a = ById("a");
    ASSERT_EQ(THTMLPageMaker_SetStyleProperty(Maker(fRoot), a, "background-image", 16, "url('a;(b.gif')", 15, tova_false, 0),
              0);
    ASSERT_EQ(THTMLPageMaker_SetStyleProperty(Maker(fRoot), a, "font-family", 11, "\"x;\\\"y\"", 8, tova_false, 0), 0);
    EXPECT_EQ(StyleText(a), "margin-left:4px; background-image: url('a;(b.gif'); font-family: \"x;\\\"y\"");
    // An escaped quote just before the closing one is the one character escaped.
    ASSERT_EQ(THTMLPageMaker_SetStyleProperty(Maker(fRoot), a, "font-family", 11, "'x\\''", 5, tova_false, 0), 0);
    EXPECT_EQ(StyleText(a), "margin-left:4px; background-image: url('a;(b.gif'); font-family: 'x\\''");
}

// A declaration is found by the characters of the text's set: the trail
// byte 0x5C of a Shift_JIS 表 opens no escape that would hide the rest.
TEST(StyleDeclarationTest, TheDeclarationsOfATextAreFoundByTheCharactersOfItsSet)
{
    const struct {
        const char* fName;
        const char* fText;
        int32_t fCharset;
        const char* fProperty;
        const char* fValue;  // nullptr: none declares it
    } rows[] = {
        {"after a Shift_JIS quote", "font-family: '\x95\x5c'; color: red", TOVA_CHARSET_SHIFT_JIS, "color", "red"},
        {"the Shift_JIS value itself", "font-family: '\x95\x5c'; color: red", TOVA_CHARSET_SHIFT_JIS, "font-family",
         "'\x95\x5c'"},
        {"an escape in a one-byte set", "font-family: '\x95\x5c'; color: red", TOVA_CHARSET_ISO_8859_1, "color", nullptr},
        {"an escaped multibyte character", "content: '\\\x95\x5c'; color: red", TOVA_CHARSET_SHIFT_JIS, "color",
         "red"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        int32_t from = -1, to = -1;
        const tova_bool found = THTMLPageMaker_FindStyleDeclaration(row.fText, int32_t(strlen(row.fText)), row.fCharset,
                                                                    row.fProperty, int32_t(strlen(row.fProperty)),
                                                                    &from, &to);
        EXPECT_EQ(found != 0, row.fValue != nullptr);
        if (found && row.fValue) {
            EXPECT_EQ(std::string(row.fText + from, size_t(to - from)), row.fValue);
        }
    }
}

// A script's value is text in the set the page's values are read in; a byte
// of one of its characters is no quote or backslash of its own (the trail
// byte of a Shift_JIS 表 is 0x5C), whatever set the sheet read last was in.
// The value is taken, stored in the page's set, and the declarations set
// after it are kept whole.
TEST_F(PageStylePropertyTest, AScriptsValueIsReadByTheCharactersOfThePagesSet)
{
    const struct {
        const char* fCharset;
        const char* fStored;  // 表 as the page has it
        int32_t fLastSheet;   // the set of the sheet read last, -1 the page's own
    } rows[] = {
        {"Shift_JIS", "\x95\x5c", -1},
        {"EUC-JP", "\xc9\xbd", -1},
        {"UTF-8", "\xe8\xa1\xa8", -1},
        {"Shift_JIS", "\x95\x5c", TOVA_CHARSET_UTF_8},
        {"EUC-JP", "\xc9\xbd", TOVA_CHARSET_UTF_8},
        {"UTF-8", "\xe8\xa1\xa8", TOVA_CHARSET_US_ASCII},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fCharset) + " after a sheet in " + std::to_string(row.fLastSheet));
        const auto page = [&](const std::string& style) {
            return std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                   row.fCharset + "\">" + kSheet + "</head><body><div id=a style=\"" + style +
                   "\">one</div></body></html>";
        };
        ASSERT_TRUE(Load(page("margin-left:4px")));
        Settle();
        const tova_pix a = ById("a");
        TCSSParser* parser = &fRoot->fParts->fCSS;
        ASSERT_NE(parser, nullptr);
        if (row.fLastSheet >= 0)
            parser->fCharset = row.fLastSheet;
        // The script's texts: Shift_JIS whatever the page, as its values are read.
        for (const auto& [property, value] : {std::pair<const char*, const char*>{"font-family", "'\x95\x5c'"},
                                              {"background-image", "url(\x95\x5c)"}})
            ASSERT_EQ(THTMLPageMaker_SetStyleProperty(Maker(fRoot), a, property, int32_t(strlen(property)), value,
                                                      int32_t(strlen(value)), tova_false, 0),
                      0);
        ASSERT_EQ(THTMLPageMaker_SetStyleProperty(Maker(fRoot), a, "margin-right", 12, "7px", 3, tova_false, 0), 0);
        Settle();
        const std::string expected =
            std::string("margin-left:4px; font-family: '") + row.fStored + "'; background-image: url(" + row.fStored +
            "); margin-right: 7px";
        EXPECT_EQ(StyleText(a), expected);
        EXPECT_EQ(Dump(fRoot), FreshDump(page(expected)));
    }
}

}  // namespace
