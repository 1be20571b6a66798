// Document changes on a made page: after each change of the document tree
// the layout is the one a fresh make of the changed document gives, box for
// box, and each change took its own path (redraw, reposition, reformat or
// re-make), as the page maker counts them.
#include <functional>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/host_control_support.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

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
        {"text data", "<div id=a>short</div><div>two</div>",
         [](PageMutationTest* t) {
             const tova_pix text = TTree_FirstChild(&t->Outline()->fTree, t->ById("a"));
             const char* longer = "a longer text that wraps over the width of the view at least once";
             return TNetDoc_SetText(t->Doc(), text, longer, int32_t(strlen(longer)), 0);
         },
         "<div id=a>a longer text that wraps over the width of the view at least once</div><div>two</div>",
         "reformat"},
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
    std::string DumpText()
    {
        TovaClearDebugText();
        THTMLMutateManager_Dump(Made());
        return TovaDebugText();
    }
};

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
    EXPECT_NE(DumpText().find("style: "), std::string::npos);
    // The layout of the restyled element and what lies in it is still to come; the other's is not.
    EXPECT_TRUE(TPageMaker_IsInPartialRange(&Made()->fBase, in));
    EXPECT_FALSE(TPageMaker_IsInMutationRange(&Made()->fBase, in)) << "a restyle changes no nodes";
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
    tova_pix Record(const char* id) { return tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById(id), 1)); }
    TPageDepot* Depot() { return TBrowserPane_PageDepot(fRoot); }
};

// A form's and its controls' attributes set by a script reach their depot
// records as the page maker would have read them.
TEST_F(PageAttributeTest, FormAndControlAttributesReachTheirRecords)
{
    host_controls::Install(&fDisplay);
    ASSERT_TRUE(Load(Page("<form id=f action=\"a.cgi\"><input id=t name=t><input id=c type=checkbox>"
                          "<textarea id=x></textarea></form>")));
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
        {"t", "size", "wide", [](PageAttributeTest* t) { return TPageDepot_ReadInput(t->Depot(), t->Record("t")).fSize; }, 20},
        {"t", "size", "7px", [](PageAttributeTest* t) { return TPageDepot_ReadInput(t->Depot(), t->Record("t")).fSize; }, 7},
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
}

}  // namespace
