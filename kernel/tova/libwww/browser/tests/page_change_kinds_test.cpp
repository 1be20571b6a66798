// Changes to the kinds of elements whose layout holds more than their own
// boxes (tables, forms, labels, maps, frames, objects, the head) are made
// where they stand: the page is not made again whole, and it ends laid out
// as a make of the changed document from scratch lays it out.
#include <cstring>
#include <functional>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

class PageChangeKindsTest : public PageMutationTest {
protected:
    // Whether the float base of the element with the id keeps the layout it has.
    bool KeepsFloatLayout(const char* id)
    {
        TPageEditor* editor = Editor();
        const tova_pix box = TPageEditor_ElementBoxPix(editor, THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById(id)));
        const tova_pix base = TTree_Parent(&editor->fTree, box);
        return (TPageEditor_CopyOf<TEditorFloatBase>(editor, base).fFlag & TOVA_EDITOR_FLOATBASE_REUSABLE) != 0;
    }
    struct Case {
        const char* fName;
        const char* fBody;
        std::function<int32_t(PageChangeKindsTest*)> fChange;
    };

public:
    int32_t Remove(const char* id)
    {
        const tova_pix x = ById(id);
        return TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, x), x, x, 0);
    }
    // Puts `item` before the element `before` (nil: at the end of `parent`).
    int32_t Insert(tova_pix parent, const char* before, tova_pix item)
    {
        return TNetDoc_InsertNodes(Doc(), parent, before ? ById(before) : tova_pix_nil, item, item, 0);
    }
    // A row of one cell with the text, put at the end of the element `group`.
    int32_t AppendRow(const char* group, const char* text)
    {
        const tova_pix row = NewElement("tr");
        const tova_pix cell = NewElement("td", text);
        if (TNetDoc_InsertNodes(Doc(), row, tova_pix_nil, cell, cell, 0) != 0) return TOVA_E_GENERIC;
        return Insert(ById(group), nullptr, row);
    }
    int32_t Parse(const char* id, const char* markup, int32_t position)
    {
        const int32_t parsed =
            TNetDoc_ParseRange(Doc(), ById(id), markup, int32_t(strlen(markup)), position, 0, tova_pix_nil, nullptr);
        return parsed == TOVA_E_WOULDBLOCK ? 0 : parsed;
    }

    // The form (its depot record) of each control, in document order.
    std::string Forms()
    {
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        TPageOutline* outline = Outline();
        const tova_pix root = TPageOutline_Root(outline);
        std::string out;
        for (tova_pix at = root; at; at = THTMLPageMaker_NextInDocument(&outline->fTree, at, root)) {
            const std::string tag = TagOf(at);
            if (tag != "input" && tag != "select" && tag != "textarea" && tag != "button") continue;
            const tova_pix input = tova_pix(
                THTMLPageMaker_ElementWord(Maker(fRoot), at, TOVA_HTML_WORD(uControlElement.fPageInput)));
            out += input ? std::to_string(unsigned(TPageDepot_ReadInput(depot, input).fForm)) + " " : "- ";
        }
        return out;
    }

protected:
    // Each change is made in place and lays the page out as a fresh make of
    // the document it leaves.
    void ExpectInPlace(const Case* cases, size_t count, const char* head = "")
    {
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.fName);
            ASSERT_TRUE(Load(std::string("<html><head>") + head + "</head><body><div id=k>kept</div>" + c.fBody +
                             "</body></html>"));
            Settle();
            const tova_pix kept = TPageEditor_ElementBoxPix(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("k")));
            ASSERT_NE(kept, tova_pix_nil);
            const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
            ASSERT_EQ(c.fChange(this), 0);
            Settle();
            EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1) << "made where it stands";
            EXPECT_EQ(TPageEditor_ElementBoxPix(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("k"))), kept)
                << "the boxes beside it stay";
            const std::string layout = Dump(fRoot);
            EXPECT_EQ(layout, WholeRemakeDump());
        }
    }
};

TEST_F(PageChangeKindsTest, TableChangesAreMadeWhereTheyStand)
{
    const Case cases[] = {
        {"a cell removed", "<table><tr><td id=a>one</td><td id=b>two</td></tr></table>",
         [](PageChangeKindsTest* t) { return t->Remove("b"); }},
        {"a row removed", "<table><tbody id=g><tr id=r1><td>one</td></tr><tr id=r2><td>two longer</td></tr></tbody></table>",
         [](PageChangeKindsTest* t) { return t->Remove("r2"); }},
        {"a table removed", "<table id=x><tr><td>one</td></tr></table><p>after</p>",
         [](PageChangeKindsTest* t) { return t->Remove("x"); }},
        {"a floated table removed", "<p>one <table id=x style=\"float:left\"><tr><td>cell</td></tr></table> two</p>",
         [](PageChangeKindsTest* t) { return t->Remove("x"); }},
        {"a cell added", "<table><tr id=r><td>one</td></tr></table>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("r"), nullptr, t->NewElement("td", "two")); }},
        {"a row added before another", "<table><tbody id=g><tr id=r><td>one</td></tr></tbody></table>",
         [](PageChangeKindsTest* t) {
             const tova_pix row = t->NewElement("tr");
             const tova_pix cell = t->NewElement("td", "new");
             if (TNetDoc_InsertNodes(t->Doc(), row, tova_pix_nil, cell, cell, 0) != 0) return int32_t(TOVA_E_GENERIC);
             return t->Insert(t->ById("g"), "r", row);
         }},
        {"text added to a cell", "<table><tr><td id=c>one</td><td>two</td></tr></table>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("c"), nullptr, t->NewElement("b", " wider text")); }},
        {"text put into an empty cell", "<table border=1><tr><td id=c></td><td>two</td></tr></table>",
         [](PageChangeKindsTest* t) {
             const tova_pix text = TNetDoc_CreateText(t->Doc(), "now full", 8, 0);
             return t->Insert(t->ById("c"), nullptr, text);
         }},
        {"the text of a cell removed", "<table border=1><tr><td id=c><b id=b>gone</b></td><td>two</td></tr></table>",
         [](PageChangeKindsTest* t) { return t->Remove("b"); }},
        {"a table parsed after a block", "<p id=p>before</p>",
         [](PageChangeKindsTest* t) {
             return t->Parse("p", "<table border=1><tr><td>a</td><td>b</td></tr></table>", TOVA_NETDOC_RANGE_AFTER);
         }},
        {"a caption added", "<table id=t><tr><td>one</td></tr></table>",
         [](PageChangeKindsTest* t) {
             return t->Insert(t->ById("t"), nullptr, t->NewElement("caption", "title"));
         }},
    };
    ExpectInPlace(cases, sizeof cases / sizeof cases[0]);
}

// Rows added while the table is still being formatted, a slice of one item
// at a time, lay it out as the whole document made again does: a wider new
// row widens the cells before it, a row put first moves all after it.
TEST_F(PageChangeKindsTest, RowsAddedWhileTheFormatRunsInSlices)
{
    ASSERT_TRUE(Load("<html><body><table border=1><tbody id=g><tr id=r><td>one</td><td><div style=\"float:left\">"
                     "two</div></td></tr></tbody></table><p>after</p></body></html>"));
    Settle();
    TPageEditorClass sliced = *Editor()->fClass;
    sliced.fEditorMaxStayTimeFG = 0;
    sliced.fEditorMaxStayTimeBG = 0;
    const TPageEditorClass* whole = Editor()->fClass;
    Editor()->fClass = &sliced;
    const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
    bool mid_format = false;
    const struct {
        const char* fText;
        const char* fBefore;
    } rows[] = {{"a", nullptr}, {"a much wider first cell", nullptr}, {"b", "r"}, {"c", nullptr}};
    for (const auto& r : rows) {
        mid_format = mid_format || TPageEditor_IsFormatPending(Editor());
        const tova_pix row = NewElement("tr");
        for (const char* text : {r.fText, "x"}) {
            const tova_pix cell = NewElement("td", text);
            ASSERT_EQ(TNetDoc_InsertNodes(Doc(), row, tova_pix_nil, cell, cell, 0), 0);
        }
        ASSERT_EQ(Insert(ById("g"), r.fBefore, row), 0);
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    }
    Editor()->fClass = whole;
    Settle();
    EXPECT_TRUE(mid_format) << "a row came while the format was still going";
    EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 4);
    const std::string layout = Dump(fRoot);
    EXPECT_EQ(layout, WholeRemakeDump());
}

// What a cell holds, which the table lays it out by, follows its content.
TEST_F(PageChangeKindsTest, ACellTellsItsTableWhatItHoldsAfterAChange)
{
    auto content = [&] {
        const tova_pix box = TPageEditor_ElementBoxPix(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("c")));
        const tova_pix cell = TTree_Parent(&Editor()->fTree, TTree_Parent(&Editor()->fTree, box));
        return uint32_t(TPageEditor_CellWord(Editor(), cell, TOVA_EDITOR_TCELL_FLAGWORD)) &
               (TOVA_EDITOR_TCELL_FLAG_EMPTY | TOVA_EDITOR_TCELL_FLAG_TEXT);
    };
    for (const bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "filled" : "emptied");
        ASSERT_TRUE(Load(std::string("<html><body><table><tr><td id=c>") + (fill ? "" : "<b id=b>gone</b>") +
                         "</td></tr></table></body></html>"));
        Settle();
        // An element counts as content; its text is looked into only for the analysis of cells.
        EXPECT_EQ(content(), fill ? uint32_t(TOVA_EDITOR_TCELL_FLAG_EMPTY) : 0u);
        ASSERT_EQ(fill ? Insert(ById("c"), nullptr, TNetDoc_CreateText(Doc(), "now full", 8, 0)) : Remove("b"), 0);
        Settle();
        EXPECT_EQ(content(), fill ? uint32_t(TOVA_EDITOR_TCELL_FLAG_TEXT) : uint32_t(TOVA_EDITOR_TCELL_FLAG_EMPTY));
    }
    // With the cells' content analysed, text deep inside the cell counts.
    ASSERT_TRUE(Load("<html><body><table><tr><td id=c><b><i id=i></i></b></td></tr></table></body></html>"));
    Settle();
    EXPECT_EQ(content(), 0u);
    fRoot->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD] = 2;
    ASSERT_EQ(Insert(ById("i"), nullptr, TNetDoc_CreateText(Doc(), "words", 5, 0)), 0);
    Settle();
    EXPECT_EQ(content(), uint32_t(TOVA_EDITOR_TCELL_FLAG_TEXT));
}

// A form that comes or goes gives the controls after it their forms as a
// make of the changed document gives them, and the form shows its page input
// once; the controls are not laid out again.
TEST_F(PageChangeKindsTest, FormChangesAreMadeWhereTheyStand)
{
    const Case cases[] = {
        {"a form removed", "<form id=f><input id=a name=a></form><input id=b name=b>",
         [](PageChangeKindsTest* t) { return t->Remove("f"); }},
        {"a form put before a control", "<p id=p>text</p><input id=b name=b>",
         [](PageChangeKindsTest* t) {
             return t->Parse("p", "<form><input name=c></form>", TOVA_NETDOC_RANGE_BEFORE);
         }},
        // A form a script makes has no end mark: the controls after it join it.
        {"a form made by a script put before a control", "<p id=p>text</p><input id=b name=b>",
         [](PageChangeKindsTest* t) {
             const tova_pix form = t->NewElement("form");
             tova_pix input = tova_pix_nil;
             if (TNetDoc_CreateElement(t->Doc(), "input", 5, 0, &input) != 0 ||
                 TNetDoc_InsertNodes(t->Doc(), form, tova_pix_nil, input, input, 0) != 0)
                 return int32_t(TOVA_E_GENERIC);
             return t->Insert(TTree_Parent(&t->Outline()->fTree, t->ById("p")), "p", form);
         }},
        {"a form moved after its control", "<form id=f><input id=a name=a></form><p id=p>text</p><input id=b name=b>",
         [](PageChangeKindsTest* t) { return t->Insert(TTree_Parent(&t->Outline()->fTree, t->ById("f")), "b",
                                                       t->ById("f")); }},
    };
    ExpectInPlace(cases, sizeof cases / sizeof cases[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><body>") + c.fBody + "</body></html>"));
        Settle();
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        const std::string forms = Forms();
        EXPECT_EQ(Dump(fRoot), WholeRemakeDump());
        EXPECT_EQ(forms, Forms());
    }
}

// A label taken down and made again keeps one label listener, and a click
// on it still reaches its control.
TEST_F(PageChangeKindsTest, LabelChangesAreMadeWhereTheyStand)
{
    const Case cases[] = {
        {"a label removed", "<label id=l for=c>name</label><input id=c name=c>",
         [](PageChangeKindsTest* t) { return t->Remove("l"); }},
        {"a label moved after its control", "<p id=p><label id=l for=c>name</label></p><input id=c name=c><p id=q>x</p>",
         [](PageChangeKindsTest* t) { return t->Insert(TTree_Parent(&t->Outline()->fTree, t->ById("q")), "q", t->ById("l")); }},
        {"a label around a control parsed", "<p id=p>text</p>",
         [](PageChangeKindsTest* t) {
             return t->Parse("p", "<label>name <input name=d></label>", TOVA_NETDOC_RANGE_AFTER);
         }},
        {"text put into a label", "<label id=l for=c>name</label><input id=c name=c>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("l"), nullptr, t->NewElement("b", " more")); }},
    };
    ExpectInPlace(cases, sizeof cases / sizeof cases[0]);
    // The moved label: one listener on its target, as a whole make leaves it.
    ASSERT_TRUE(Load("<html><body><p><label id=l for=c>name</label></p><input id=c name=c><p id=q>x</p></body></html>"));
    Settle();
    ASSERT_EQ(cases[1].fChange(this), 0);
    Settle();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    auto labels = [&] {
        const tova_pix target = Editor() ? TPageEditor_Read(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("l")),
                                                            &TEditorElement::fEventTarget)
                                         : tova_pix_nil;
        int32_t n = 0;
        for (tova_pix at = target ? TTree_FirstChild(&depot->fTree, target) : tova_pix_nil; at;
             at = TTree_Next(&depot->fTree, at))
            n += TPageDepot_ReadListener(depot, at).fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_LABEL;
        return n;
    };
    EXPECT_EQ(labels(), 1);
}

// An inline frame keeps its record and its pane: hidden while it is down,
// shown again where it is made again.
TEST_F(PageChangeKindsTest, InlineFrameChangesAreMadeWhereTheyStand)
{
    const Case cases[] = {
        {"an inline frame removed", "<p>one <iframe id=f src=\"about:blank\" width=40 height=30></iframe> two</p>",
         [](PageChangeKindsTest* t) { return t->Remove("f"); }},
        {"an inline frame moved", "<p id=p>one <iframe id=f src=\"about:blank\" width=40 height=30></iframe> two</p>"
                                  "<p id=q>three</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("q"), nullptr, t->ById("f")); }},
        {"text put around an inline frame", "<p id=p><iframe id=f src=\"about:blank\" width=40 height=30></iframe></p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("p"), "f", t->NewElement("b", "before")); }},
    };
    ExpectInPlace(cases, sizeof cases / sizeof cases[0]);
}

// Embedded objects keep their records: what an object shows (a picture, a
// frame, its fallback content) is shown again where it is made again.
TEST_F(PageChangeKindsTest, ObjectChangesAreMadeWhereTheyStand)
{
    const Case cases[] = {
        {"a picture object removed", "<p>one <object id=o data=\"x.gif\" type=\"image/gif\" width=20 height=10></object> two</p>",
         [](PageChangeKindsTest* t) { return t->Remove("o"); }},
        {"a picture object moved", "<p>one <object id=o data=\"x.gif\" type=\"image/gif\" width=20 height=10></object></p>"
                                   "<p id=q>two</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("q"), nullptr, t->ById("o")); }},
        {"an object's fallback changed", "<object id=o data=\"x.unknown\" type=\"application/x-none\"><b id=b>fallback</b></object>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("o"), nullptr, t->NewElement("i", " more")); }},
        {"an embed removed", "<p>one <embed id=e src=\"x.swf\" width=20 height=10> two</p>",
         [](PageChangeKindsTest* t) { return t->Remove("e"); }},
        {"an applet moved", "<p><applet id=a code=A.class width=8 height=8>fallback</applet></p><p id=q>two</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("q"), nullptr, t->ById("a")); }},
        {"a frame object parsed", "<p id=p>before</p>",
         [](PageChangeKindsTest* t) {
             return t->Parse("p", "<object data=\"about:blank\" type=\"text/html\" width=30 height=20></object>",
                             TOVA_NETDOC_RANGE_AFTER);
         }},
    };
    ExpectInPlace(cases, sizeof cases / sizeof cases[0]);
}

// Elements the page maker has no kind for, and what a noscript holds, come
// and go where they stand.
TEST_F(PageChangeKindsTest, UnknownElementsAndNoscriptChangeWhereTheyStand)
{
    const Case cases[] = {
        {"a noscript moved", "<noscript id=n><p>no scripts</p></noscript><p id=q>two</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("q"), nullptr, t->ById("n")); }},
        {"an unknown element added", "<p id=p>one</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("p"), nullptr, t->NewElement("blah", " unknown")); }},
        {"an unknown element removed", "<p>one <blah id=u>unknown</blah> two</p>",
         [](PageChangeKindsTest* t) { return t->Remove("u"); }},
    };
    ExpectInPlace(cases, sizeof cases / sizeof cases[0]);
}

// A style element's sheet joins or leaves the page with it: the page is
// restyled with the sheets then in it.
TEST_F(PageChangeKindsTest, StyleElementChangesAreMadeWhereTheyStand)
{
    const Case cases[] = {
        {"a style sheet parsed into the body", "<p id=p>one</p>",
         [](PageChangeKindsTest* t) {
             return t->Parse("p", "<style>p { margin-left: 30px }</style><p>two</p>", TOVA_NETDOC_RANGE_AFTER);
         }},
        {"a style sheet removed from the body", "<style id=s>p { margin-left: 30px }</style><p>one</p>",
         [](PageChangeKindsTest* t) { return t->Remove("s"); }},
        {"a style sheet moved after what it styles", "<style id=s>b { margin-left: 30px }</style><p id=p>one</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("p"), nullptr, t->ById("s")); }},
    };
    ExpectInPlace(cases, sizeof cases / sizeof cases[0]);
    // The head's sheets likewise.
    const Case in_head[] = {
        {"a style sheet removed from the head", "<p>one</p>", [](PageChangeKindsTest* t) { return t->Remove("s"); }},
        {"a style sheet moved from the head into the body", "<p id=p>one</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("p"), nullptr, t->ById("s")); }},
        {"a style sheet put into the head", "<p>one</p>",
         [](PageChangeKindsTest* t) {
             return t->Insert(TPageOutline_HeadElement(t->Outline()), nullptr,
                              t->NewElement("style", "p { margin-left: 12px }"));
         }},
    };
    ExpectInPlace(in_head, sizeof in_head / sizeof in_head[0], "<style id=s>p { margin-left: 30px }</style>");
}

// A style element moved among others takes its place in their order, as the
// page made from scratch has it: before the one it is put in front of, or
// before the first after the end of the element it goes into.
TEST_F(PageChangeKindsTest, AStyleMovedAmongOthersTakesItsPlaceInTheirOrder)
{
    const struct {
        const char* fName;
        const char* fBody;
        const char* fParent;  // nil: the head
        const char* fBefore;
    } cases[] = {
        {"before the head's", "<p>one</p><style id=t>p { margin-left: 10px }</style>", nullptr, "s"},
        {"to the end of a block before another",
         "<div id=d></div><p>one</p><style id=u>p { margin-left: 20px }</style><style id=t>p { margin-left: 10px }</style>",
         "d", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><head><style id=s>p { margin-left: 30px }</style></head><body>") + c.fBody +
                         "</body></html>"));
        Settle();
        const tova_pix parent = c.fParent ? ById(c.fParent) : TPageOutline_HeadElement(Outline());
        ASSERT_EQ(Insert(parent, c.fBefore, ById("t")), 0);
        Settle();
        const std::string layout = Dump(fRoot);
        EXPECT_EQ(layout, FreshDump(Markup(TPageOutline_Root(Outline()))));
    }
}

// A script in the body has no boxes of its own to show: it comes and goes
// where it stands.
TEST_F(PageChangeKindsTest, ScriptElementChangesAreMadeWhereTheyStand)
{
    const Case cases[] = {
        {"a script removed", "<p>one <script id=s>var x = 1;</script> two</p>",
         [](PageChangeKindsTest* t) { return t->Remove("s"); }},
        {"a script moved after a block", "<script id=s>var x = 1;</script><p id=p>one</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("p"), nullptr, t->ById("s")); }},
        {"a script put into a block", "<p id=p>one</p>",
         [](PageChangeKindsTest* t) {
             return t->Insert(t->ById("p"), nullptr, t->NewElement("script", "var y = 2;"));
         }},
        {"a script parsed after a block", "<p id=p>one</p>",
         [](PageChangeKindsTest* t) {
             return t->Parse("p", "<script>var y = 2;</script><p>two</p>", TOVA_NETDOC_RANGE_AFTER);
         }},
    };
    ExpectInPlace(cases, sizeof cases / sizeof cases[0]);
    // The head's scripts make no boxes either.
    const Case head_cases[] = {
        {"a script removed from the head", "<p>one</p>", [](PageChangeKindsTest* t) { return t->Remove("h"); }},
        {"a script added to the head", "<p>one</p>",
         [](PageChangeKindsTest* t) {
             return t->Insert(TPageOutline_HeadElement(t->Outline()), "h", t->NewElement("script", "var y = 2;"));
         }},
        {"a script moved from the head into a block", "<p id=p>one</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("p"), nullptr, t->ById("h")); }},
        {"a script moved from a block into the head", "<p>one <script id=s>var y = 2;</script></p>",
         [](PageChangeKindsTest* t) {
             return t->Insert(TPageOutline_HeadElement(t->Outline()), nullptr, t->ById("s"));
         }},
    };
    ExpectInPlace(head_cases, sizeof head_cases / sizeof head_cases[0], "<script id=h>var x = 1;</script>");
}

// The head's titles, metas and bases have no boxes: a change among them
// leaves the page laid out as it was, and the page takes the name of the
// head's first title after it.
TEST_F(PageChangeKindsTest, HeadChangesAreMadeWhereTheyStand)
{
    const struct {
        Case fCase;
        const char* fHead;
        const char* fTitle;  // nil: the page has no title
    } cases[] = {
        {{"text put into the title", "", [](PageChangeKindsTest* t) {
              return t->Insert(t->ById("t"), nullptr, TNetDoc_CreateText(t->Doc(), " and new", 8, 0));
          }}, "<title id=t>Old</title>", "Old and new"},
        {{"a title added", "", [](PageChangeKindsTest* t) {
              return t->Insert(TPageOutline_HeadElement(t->Outline()), nullptr, t->NewElement("title", "  Made   here "));
          }}, "<meta name=x content=y>", "Made here"},
        {{"a second title added before the first", "", [](PageChangeKindsTest* t) {
              return t->Insert(TPageOutline_HeadElement(t->Outline()), "t", t->NewElement("title", "Second"));
          }}, "<title id=t>First</title>", "Second"},
        {{"the title removed", "", [](PageChangeKindsTest* t) { return t->Remove("t"); }},
         "<title id=t>Gone</title>", nullptr},
        {{"a meta removed", "", [](PageChangeKindsTest* t) { return t->Remove("m"); }},
         "<title>Kept</title><meta id=m name=x content=y>", "Kept"},
        {{"a link removed", "", [](PageChangeKindsTest* t) { return t->Remove("l"); }},
         "<title>Kept</title><link id=l rel=next href=\"n.html\">", "Kept"},
        {{"a base added", "", [](PageChangeKindsTest* t) {
              return t->Insert(TPageOutline_HeadElement(t->Outline()), nullptr, t->NewElement("base"));
          }}, "<title>Kept</title>", "Kept"},
        {{"a robots meta parsed", "", [](PageChangeKindsTest* t) {
              return t->Parse("m", "<meta name=ROBOTS content=\"index, NoFollow\">", TOVA_NETDOC_RANGE_AFTER);
          }}, "<title>Kept</title><meta id=m name=x content=y>", "Kept"},
    };
    for (const auto& c : cases) {
        ExpectInPlace(&c.fCase, 1, c.fHead);
        SCOPED_TRACE(c.fCase.fName);
        if (c.fTitle)
            EXPECT_STREQ(fRoot->fTitle ? fRoot->fTitle : "<none>", c.fTitle);
        else
            EXPECT_TRUE(fRoot->fTitle == nullptr || fRoot->fTitle[0] == 0) << fRoot->fTitle;
    }
    // A meta a script adds is acted on as one the page came with.
    EXPECT_NE(TBrowserPane_PageDepot(fRoot)->fFlag & TOVA_DEPOT_NOFOLLOW, 0u);
}

// What a title or a style element holds is the page's name or its sheet,
// not boxes: a change of its text renames or restyles the page as a page
// that came with the new text is named and laid out.
TEST_F(PageChangeKindsTest, TextsOfTheTitleAndTheSheetNameAndStyleThePage)
{
    const char* head = "<title id=t>Old</title><style id=s>p { margin-left: 30px }</style>";
    const struct {
        const char* fName;
        std::function<int32_t(PageChangeKindsTest*)> fChange;
        const char* fHeadAfter;  // the head of a page that came as the change left it
    } cases[] = {
        {"the title's text set",
         [](PageChangeKindsTest* t) { return TNetDoc_SetText(t->Doc(), TTree_FirstChild(&t->Outline()->fTree, t->ById("t")), "New  one", 8, 0); },
         "<title>New one</title><style>p { margin-left: 30px }</style>"},
        {"the sheet's text set",
         [](PageChangeKindsTest* t) {
             return TNetDoc_SetText(t->Doc(), TTree_FirstChild(&t->Outline()->fTree, t->ById("s")), "p { margin-left: 12px }", 23, 0);
         },
         "<title>Old</title><style>p { margin-left: 12px }</style>"},
        {"a text put into the sheet",
         [](PageChangeKindsTest* t) {
             return t->Insert(t->ById("s"), nullptr, TNetDoc_CreateText(t->Doc(), " p { margin-top: 9px }", 22, 0));
         },
         "<title>Old</title><style>p { margin-left: 30px } p { margin-top: 9px }</style>"},
        {"the sheet's text removed",
         [](PageChangeKindsTest* t) {
             const tova_pix text = TTree_FirstChild(&t->Outline()->fTree, t->ById("s"));
             return TNetDoc_RemoveNodes(t->Doc(), t->ById("s"), text, text, 0);
         },
         "<title>Old</title><style></style>"},
    };
    const std::string body = "</head><body><p>one</p><div id=k>kept</div></body></html>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><head>") + head + body));
        Settle();
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        const std::string layout = Dump(fRoot);
        EXPECT_EQ(layout, FreshDump(std::string("<html><head>") + c.fHeadAfter + body));
        EXPECT_STREQ(fRoot->fTitle ? fRoot->fTitle : "<none>", fFresh->fTitle ? fFresh->fTitle : "<none>");
    }
}

// An element the markup keeps empty (a picture, a line break, a field, a
// rule) shows nothing a script puts under it: the page is laid out as it
// is without it.
TEST_F(PageChangeKindsTest, WhatAScriptPutsUnderAnEmptyElementIsNotLaidOut)
{
    const std::string page = "<html><body><p>a<img id=i width=20 height=20>b<br id=r>c<input id=n>d</p><hr id=h>"
                             "<div id=k>kept</div></body></html>";
    const struct {
        const char* fName;
        const char* fId;
        bool fBlock;  // a block with a text, else a text
    } cases[] = {
        {"a text under a picture", "i", false},
        {"a block under a line break", "r", true},
        {"a block under a field", "n", true},
        {"a text under a rule", "h", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(page));
        Settle();
        const tova_pix child = c.fBlock ? NewElement("div", "inside") : TNetDoc_CreateText(Doc(), "inside", 6, 0);
        ASSERT_EQ(Insert(ById(c.fId), nullptr, child), 0);
        Settle();
        const std::string layout = Dump(fRoot);
        EXPECT_EQ(layout, FreshDump(page));
    }
}

// A title moved from the body into the head names the page; moved back, it
// names it no more.
TEST_F(PageChangeKindsTest, ATitleMovedIntoTheHeadNamesThePage)
{
    ASSERT_TRUE(Load("<html><head><meta name=x content=y></head><body><div id=k>kept</div></body></html>"));
    Settle();
    const tova_pix title = NewElement("title", "Moved  here");
    ASSERT_EQ(Insert(ById("k"), nullptr, title), 0);
    Settle();
    EXPECT_TRUE(fRoot->fTitle == nullptr || fRoot->fTitle[0] == 0) << "a title in the body names nothing";
    ASSERT_EQ(Insert(TPageOutline_HeadElement(Outline()), nullptr, title), 0);
    Settle();
    EXPECT_STREQ(fRoot->fTitle ? fRoot->fTitle : "<none>", "Moved here");
    EXPECT_EQ(Dump(fRoot), WholeRemakeDump());
    ASSERT_EQ(Insert(ById("k"), nullptr, title), 0);
    Settle();
    EXPECT_TRUE(fRoot->fTitle == nullptr || fRoot->fTitle[0] == 0) << fRoot->fTitle;
    EXPECT_EQ(Dump(fRoot), WholeRemakeDump());
}

// While the page still arrives, a change behind the layout walk is made
// again where it stands and one ahead of it is laid out as the walk comes to
// it: the page ends as a whole make of the document lays it out.
TEST_F(PageChangeKindsTest, ChangesWhileThePageArrivesAreMadeWhereTheyStand)
{
    const struct {
        const char* fName;
        const char* fFirst;  // what has arrived when the change is made
        const char* fRest;
        std::function<int32_t(PageChangeKindsTest*)> fChange;
        bool fInPlace = true;
    } cases[] = {
        {"a row added to a table the walk has left",
         "<table border=1><tbody id=g><tr><td>one</td></tr></tbody></table><p>after</p>", "<p>later</p>",
         [](PageChangeKindsTest* t) { return t->AppendRow("g", "two and more"); }},
        {"text put into a block the walk has left", "<div id=d>one</div><p>after</p>", "<p>later</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("d"), nullptr, t->NewElement("b", " more words")); }},
        {"a block put at the end of the body the walk is in", "<p>one</p>", "<p>later</p>",
         [](PageChangeKindsTest* t) {
             return t->Insert(TPageOutline_BodyElement(t->Outline()), nullptr, t->NewElement("div", "added"));
         }},
        {"a row added to a table still arriving", "<table border=1><tbody id=g><tr><td>one</td></tr>",
         "</tbody></table><p>later</p>",
         [](PageChangeKindsTest* t) { return t->AppendRow("g", "two and more"); }},
        {"a block removed from the body the walk is in", "<div id=d>one</div><p>after</p>", "<p>later</p>",
         [](PageChangeKindsTest* t) { return t->Remove("d"); }},
        {"a word removed from the paragraph the walk is in", "<p>one <b id=b>bold</b> two <i>it</i>",
         " three</p><p>later</p>", [](PageChangeKindsTest* t) { return t->Remove("b"); }},
        // The walks stand on it: the page is made again whole.
        {"the word the walk stands on removed", "<p>one</p><div><b id=b>bold</b>", "</div><p>later</p>",
         [](PageChangeKindsTest* t) { return t->Remove("b"); }, false},
        // The text the parser goes on with was laid out before the change.
        {"the word the parser read last removed", "<p>one <b id=b>bold</b>", " two</p><p>later</p>",
         [](PageChangeKindsTest* t) { return t->Remove("b"); }, false},
        {"a block put under a picture the walk has left", "<p>one <img id=i width=20 height=20> two</p>",
         "<p>later</p>", [](PageChangeKindsTest* t) { return t->Insert(t->ById("i"), nullptr, t->NewElement("div", "in")); }},
        {"a table moved into a block the walk has left",
         "<div id=d>one</div><table id=x border=1><tr><td>cell</td></tr></table><p>after</p>", "<p>later</p>",
         [](PageChangeKindsTest* t) { return t->Insert(t->ById("d"), nullptr, t->ById("x")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        // The comment fills what the reader looks at for the character set before it parses.
        const std::string first = "<html><head><!--" + std::string(8192, ' ') + "--></head><body><div id=k>kept</div>" +
                                  c.fFirst;
        const std::string rest = std::string(c.fRest) + "</body></html>";
        const TFixedString url = FixedString_NewCS("about:page");
        const TString text = String_NewCS(first.c_str());
        // Flags 0x18: the content may be shown before it has all come.
        ASSERT_TRUE(url && text && TBrowserPane_LoadString(fRoot, url, 10, text, -1, 0x18));
        (void)TFixedString_Delete(url);
        tova_std_vhandle_free(text);
        TContent* content = TBrowserPane_NextContent(fRoot);
        ASSERT_NE(content, nullptr);
        for (int32_t i = 0; i < 50; ++i)
            (void)TBrowser_WindowProgress(&fBrowser, fWindow);
        ASSERT_NE(Maker(fRoot), nullptr) << "the page is begun";
        ASSERT_NE(Editor(), nullptr);
        ASSERT_FALSE(Maker(fRoot)->fPrimaryState.fStateFlag & TOVA_HTMLSTATE_DONE) << "the page is still arriving";
        const tova_pix kept = TPageEditor_ElementBoxPix(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("k")));
        ASSERT_NE(kept, tova_pix_nil);
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this), 0);
        for (int32_t i = 0; i < 50; ++i)
            (void)TBrowser_WindowProgress(&fBrowser, fWindow);
        ASSERT_TRUE(TContent_WriteData(content, rest.data(), int32_t(rest.size())));
        TContent_EndWrite(content);
        Settle();
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + (c.fInPlace ? 1 : 0)) << "made where it stands";
        if (c.fInPlace) {
            EXPECT_EQ(TPageEditor_ElementBoxPix(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("k"))), kept)
                << "the boxes beside it stay";
        }
        const std::string layout = Dump(fRoot);
        EXPECT_EQ(layout, WholeRemakeDump());
    }
}

// The floats and cells before where a change is made again keep their
// layouts; those from it on are laid out anew, and so is everything when no
// such place is given.
TEST_F(PageChangeKindsTest, OnlyTheFloatsFromAChangeOnAreLaidOutAnew)
{
    ASSERT_TRUE(Load("<html><body><div id=a style=\"float:left\">first</div><p id=p>text</p>"
                     "<div id=b style=\"float:left\">second</div><table><tr><td id=c>cell</td></tr></table>"
                     "</body></html>"));
    Settle();
    auto kept = [&](const char* id) { return KeepsFloatLayout(id); };
    const struct {
        const char* fFrom;  // nil: the whole body
        bool fA, fB, fC;
    } cases[] = {
        {"p", true, false, false},
        {"b", true, false, false},
        {nullptr, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFrom ? c.fFrom : "the whole body");
        ASSERT_TRUE(kept("a") && kept("b") && kept("c")) << "laid out and kept before the change";
        ASSERT_TRUE(THTMLPageMaker_RefreshAround(Maker(fRoot), TPageOutline_BodyElement(Outline()), tova_false,
                                                 c.fFrom ? ById(c.fFrom) : tova_pix_nil));
        EXPECT_EQ(kept("a"), c.fA);
        EXPECT_EQ(kept("b"), c.fB);
        EXPECT_EQ(kept("c"), c.fC);
        Settle();
        EXPECT_EQ(Dump(fRoot), WholeRemakeDump());
    }
}

// A removal lays out anew the floats and cells of the node beside the gap
// (after it, else before it) and keeps those of every other sibling: each
// removal walked all the later ones, and a script emptying a block of
// thousands of children one by one took seconds. The page laid out after
// it is the one a fresh make gives.
TEST_F(PageChangeKindsTest, ARemovalLaysOutAnewOnlyTheFloatsBesideTheGap)
{
    const struct {
        const char* fRemoved;
        bool fA, fB, fC, fD;
    } cases[] = {
        {"p", true, false, true, true},
        {"b", true, true, false, true},
        {"d", true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fRemoved);
        ASSERT_TRUE(Load("<html><body><div id=a style=\"float:left\">first</div><p id=p>text</p>"
                         "<div id=b style=\"float:left\">second</div><table><tr><td id=c>cell</td></tr></table>"
                         "<div id=d style=\"float:right\">last</div></body></html>"));
        Settle();
        auto kept = [&](const char* id) { return KeepsFloatLayout(id); };
        ASSERT_TRUE(kept("a") && kept("b") && kept("c") && kept("d")) << "laid out and kept before the change";
        ASSERT_EQ(Remove(c.fRemoved), 0);
        for (const auto& [id, expected] : {std::pair{"a", c.fA}, {"b", c.fB}, {"c", c.fC}, {"d", c.fD}}) {
            if (std::strcmp(id, c.fRemoved) != 0) {
                EXPECT_EQ(kept(id), expected) << id;
            }
        }
        Settle();
        EXPECT_EQ(Dump(fRoot), WholeRemakeDump());
    }
}

// An element that leaves the document for good takes its blinking text
// along: the blink timer would reach its layout item after it went. One
// only moved keeps it.
TEST_F(PageChangeKindsTest, AnElementThatGoesTakesItsBlinkingTextAlong)
{
    ASSERT_TRUE(Load("<html><body><p id=p><blink id=m>moved</blink> and <blink id=g>gone</blink></p>"
                     "<div id=d>here</div></body></html>"));
    Settle();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix moved = ById("m"), gone = ById("g");
    ASSERT_NE(TPageDepot_FindTimedText(depot, uintptr_t(moved)), tova_pix_nil);
    ASSERT_NE(TPageDepot_FindTimedText(depot, uintptr_t(gone)), tova_pix_nil);
    ASSERT_EQ(Insert(ById("d"), nullptr, moved), 0);
    ASSERT_EQ(Remove("g"), 0);
    Settle();
    TNetDoc_PruneDetached(Doc());
    EXPECT_EQ(TPageDepot_FindTimedText(depot, uintptr_t(gone)), tova_pix_nil);
    const tova_pix kept = TPageDepot_FindTimedText(depot, uintptr_t(moved));
    ASSERT_NE(kept, tova_pix_nil);
    EXPECT_EQ(TPageDepot_TimedText(depot, kept).fLayoutElement, THTMLPageMaker_LayoutItemOf(Maker(fRoot), moved));
    EXPECT_EQ(Dump(fRoot), WholeRemakeDump());
}

}  // namespace
