// The outline's HTML and XML writers: tags and texts between two items, as each writer flag asks.
#include <cstring>
#include <deque>

#include "tova/libwww/netdoc/tests/tova_outline_fixture.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_outline_write.h"

namespace {

using WriteProc = int32_t (*)(TPageOutline*, tova_pix, tova_pix, uint32_t, TString*);

// Builds small outlines by hand, runs the HTML or the XML writer over them and compares the string
// handed out with the exact expected text. The helpers append elements, texts and attributes to
// the tree in call order, so the order of the calls in a test is the document order of its output.
// Names from outside HTML come from the foreign record, whose names must stay in place while the
// outline uses them. A table of rows then writes one tree with several start items and flags, and
// three of the trees are written once more with allocations failing.
class OutlineWriteTest : public OutlineFixture {
protected:
    void SetUp() override
    {
        OutlineFixture::SetUp();
        ASSERT_TRUE(TxxMLSchema_RegisterBuiltins(&schema));
        // Names of a language other than HTML.
        TxxMLInfo_Fill(&foreign, 16, TOVA_xxMLINFO_FLAG_USEFS, nullptr, xxMLInfo_FixedStringText,
                       xxMLInfo_FixedStringRelease, nullptr, xxMLInfo_FixedStringText, xxMLInfo_FixedStringRelease,
                       nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The names were initialised by Foreign, and nothing else here tidies them, so it must be
        // done before the fixture goes.
        for (TMarkupName& name : foreignNames)
            TMarkupName_Tidy(&name);
        OutlineFixture::TearDown();
    }
    std::string Write(tova_pix first, tova_pix last, uint32_t flags, WriteProc write = TPageOutline_WriteHTML)
    {
        // Starting from nil lets the code below tell a writer that handed out no string from one
        // that did.
        TString out = tova_vhandle_nil;
        // A fatal assertion needs a function returning void, so the helpers that return a value
        // use EXPECT and carry on after a failure.
        EXPECT_EQ(write(&outline, first, last, flags, &out), TOVA_E_OK);
        // "(none)" keeps a missing string apart from an empty one: the row for a processing
        // instruction under bare CDATA expects "", a string that exists and has no text.
        if (!out)
            return "(none)";
        // The text is copied out first because the handle is freed before the return.
        const std::string text = StringOf(out);
        tova_std_vhandle_free(out);
        return text;
    }
    struct WriteRow {
        const char* fName;
        tova_pix fFirst;  // written up to its end (a form: its end marker)
        uint32_t fFlags;
        const char* fWritten;
    };
    // The array is taken by reference so that N is deduced and a test can add rows without stating
    // a count.
    template <size_t N>
    void ExpectRows(const WriteRow (&rows)[N], WriteProc write)
    {
        for (const WriteRow& row : rows) {
            SCOPED_TRACE(row.fName);
            // A nil last item limits the write to the first item and what belongs to it.
            EXPECT_EQ(Write(row.fFirst, tova_pix_nil, row.fFlags, write), row.fWritten);
        }
    }
    // An element named by its HTML token, as the parser makes it.
    tova_pix Html(tova_pix parent, int32_t token, int32_t serial = 0)
    {
        // Tokens from TOVA_HTML_TAG_REMOVED upwards get their record from the special lookup, the
        // lower ones from the element table.
        const THTMLElementInfo* record = token >= TOVA_HTML_TAG_REMOVED ? HTMLElementInfo_Special(token)
                                                                        : HTMLElement_Find(nullptr, token);
        const tova_pix pix = TPageOutline_NewHTMLElement(&outline, record, nullptr, 0, tova_pix_nil, serial);
        EXPECT_NE(pix, tova_pix_nil);
        // With nil as the item to go before, the new element becomes the parent's last child.
        TTree_ChainChildBefore(&outline.fTree, parent, tova_pix_nil, pix);
        return pix;
    }
    tova_pix Text(tova_pix parent, const char* text, int32_t serial = 0)
    {
        // The length leaves out the terminating zero. The serial goes last and is what the
        // readable limit is compared with.
        return TPageOutline_AddText(&outline, parent, text, int32_t(std::strlen(text)), 1, serial);
    }
    const TMarkupName* Foreign(const char* text)
    {
        TMarkupName name{};
        EXPECT_TRUE(TMarkupName_InitString(&name, &foreign, text, int32_t(std::strlen(text))));
        // The local is not tidied here, as the stored copy is the one TearDown tidies.
        foreignNames.push_back(name);
        // A deque keeps its elements in place when more are pushed at the end; a vector could move
        // them and leave earlier callers with dangling pointers.
        return &foreignNames.back();
    }
    // An element in a namespace (no URI: none), of the foreign language.
    tova_pix NS(tova_pix parent, const char* name, const char* uri, const char* prefix)
    {
        const tova_pix pix =
            TPageOutline_AddElementNS(&outline, parent, Foreign(name), uri, uri ? int32_t(std::strlen(uri)) : 0,
                                      prefix, prefix ? int32_t(std::strlen(prefix)) : 0, tova_pix_nil, 0);
        EXPECT_NE(pix, tova_pix_nil);
        return pix;
    }
    void Attribute(tova_pix element, const TMarkupName* name, const char* value, const char* uri = nullptr,
                   const char* prefix = nullptr)
    {
        // A failed ASSERT leaves just this helper, so the calling test goes on and then fails on
        // its written text too.
        ASSERT_TRUE(TPageOutline_AddAttribute(&outline, element, TPageOutline_AttrListPix(&outline, element), uri,
                                              uri ? int32_t(std::strlen(uri)) : 0, prefix,
                                              prefix ? int32_t(std::strlen(prefix)) : 0, name, value,
                                              int32_t(std::strlen(value)), 0));
    }

    TxxMLInfo foreign{};
    std::deque<TMarkupName> foreignNames;
};

// Every failed allocation fails the whole write and hands nothing out.
void ExpectNothingOnFailure(TPageOutline* outline, tova_pix first, WriteProc write)
{
    // The first procedure is the attempt and its result tells whether the write got through; there
    // is nothing to check or undo in the second.
    TovaFailEachAllocation(
        [&] {
            TString out = tova_vhandle_nil;
            const int32_t result = write(outline, first, tova_pix_nil, TOVA_OUTLINEWRITE_OUTER, &out);
            if (out)
                tova_std_vhandle_free(out);
            // Two outcomes pass: success, or TOVA_E_NOMEM with the handle still nil. A partly
            // written string handed out with the error would fail here.
            EXPECT_TRUE(result == TOVA_E_OK || (result == TOVA_E_NOMEM && !out));
            return result == TOVA_E_OK;
        },
        [] {});
}

TEST_F(OutlineWriteTest, EachFlagShapesWhatIsWrittenBetweenTheItems)
{
    // <div><p>a&lt;b<!--c--><![CDATA[d<e]]></p><br><p>z</p></div>
    const tova_pix div = Element(root, "div");
    const tova_pix p = Element(div, "p");
    // The outline holds a bare "<", so the "&lt;" in the expected texts is the writer's work.
    const tova_pix text = TPageOutline_AddText(&outline, p, "a<b", 3, 1, 0);
    TPageOutline_AddComment(&outline, p, "c", 1, 0);
    TPageOutline_AddCDATA(&outline, p, "d<e", 3, 0, 0);
    Element(div, "br");
    const tova_pix last = TPageOutline_AddText(&outline, Element(div, "p"), "z", 1, 1, 0);
    struct Row {
        const char* fName;
        tova_pix fFirst;
        tova_pix fLast;
        uint32_t fFlags;
        const char* fWritten;
    };
    // The last row starts at a text inside the first p and ends at the "z" inside the second. The
    // first p therefore shows its end tag without a start tag, and the second its start tag
    // without an end tag. Text only drops the tags and the comment but keeps the CDATA marks,
    // which go with the bare CDATA flag.
    const Row rows[] = {
        {"one element, outer", p, tova_pix_nil, TOVA_OUTLINEWRITE_OUTER, "<p>a&lt;b<!--c--><![CDATA[d<e]]></p>"},
        {"its content only", p, tova_pix_nil, 0, "a&lt;b<!--c--><![CDATA[d<e]]>"},
        {"text only", div, tova_pix_nil, TOVA_OUTLINEWRITE_TEXTONLY, "a&lt;b<![CDATA[d<e]]>z"},
        {"raw text, bare CDATA", p, tova_pix_nil, TOVA_OUTLINEWRITE_RAWTEXT | TOVA_OUTLINEWRITE_BARECDATA,
         "a<b<!--c-->d<e"},
        {"across elements", text, last, TOVA_OUTLINEWRITE_OUTER, "a&lt;b<!--c--><![CDATA[d<e]]></p><br><p>z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(Write(row.fFirst, row.fLast, row.fFlags), row.fWritten);
    }
    ExpectNothingOnFailure(&outline, div, TPageOutline_WriteHTML);
}

// A value is written so that a reader ends it where it ends: its own quote
// marks never close it early.
TEST_F(OutlineWriteTest, AttributeValuesKeepTheirQuoteMarksInside)
{
    struct Row {
        const char* fValue;
        const char* fWritten;
    };
    // Double quotes are the rule, also around an empty value. A value with double quotes inside
    // gets single ones, and one with both kinds gets double quotes with its own written as &quot;.
    // The characters "<", "&" and ">" stay as they are.
    const Row rows[] = {
        {"", "<p a=\"\">"},
        {"plain <&>", "<p a=\"plain <&>\">"},
        {"say \"hi\"", "<p a='say \"hi\"'>"},
        {"it's", "<p a=\"it's\">"},
        {"x\" b' onload='y", "<p a=\"x&quot; b' onload='y\">"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fValue);
        // Earlier rows leave their p under the root, which does no harm because the write covers
        // the new element alone.
        const tova_pix p = Element(root, "p");
        ASSERT_TRUE(TPageOutline_AddAttribute(&outline, p, TPageOutline_AttrListPix(&outline, p), nullptr, 0, nullptr,
                                              0, &Name("a"), row.fValue, int32_t(std::strlen(row.fValue)), 0));
        EXPECT_EQ(Write(p, tova_pix_nil, TOVA_OUTLINEWRITE_OUTER), std::string(row.fWritten) + "</p>");
    }
}

// A page as the parser leaves it: a form whose content follows it as
// siblings up to its end marker, the parser's own wrappers, a removed
// subtree, another language's element and attribute, a processing
// instruction, and items a script made after the readable limit.
TEST_F(OutlineWriteTest, TheHTMLWriterWritesWhatAPageShowsAndScriptsMayRead)
{
    const tova_pix body = Html(root, TOVA_HTML_TAG_BODY, 1);
    const tova_pix form = Html(body, TOVA_HTML_TAG_FORM, 2);
    const tova_pix input = Html(body, TOVA_HTML_TAG_INPUT, 3);
    // This wrapper's tags never show in the expected texts, while its "cell" does.
    const tova_pix td = Html(body, TOVA_HTML_TAG_X_TD, 4);
    Text(td, "cell", 5);
    Html(body, TOVA_HTML_TAG_END_FORM, 6);
    // Neither the tags nor the "gone" below this item may appear in the output.
    const tova_pix removed = Html(body, TOVA_HTML_TAG_REMOVED, 7);
    Text(Html(removed, TOVA_HTML_TAG_B, 8), "gone", 9);
    // The HTML writer leaves out the tags of an element that is not HTML but still writes the text
    // inside it.
    const tova_pix svg = NS(body, "svg", "http://www.w3.org/2000/svg", nullptr);
    Text(svg, "inside", 10);
    const tova_pix span = Html(body, TOVA_HTML_TAG_SPAN, 11);
    Attribute(span, &Name("title"), "t");
    // This attribute is missing from the written span, whereas title, an HTML name, is kept.
    Attribute(span, Foreign("lang"), "ja", "http://www.w3.org/XML/1998/namespace", "xml");
    Text(span, "s", 12);
    const tova_pix pi = TPageOutline_AddPI(&outline, body, "target", 6, "data", 4, 13);
    // The serial of 100 equals the limit set below, which is already too late: the p loses its
    // tags. Its child with serial 14 is still written, and the one with 101 is not, so the limit
    // is applied item by item and not to a whole subtree.
    const tova_pix late = Html(body, TOVA_HTML_TAG_P, 100);
    Text(late, "late child", 14);
    Text(late, "late text", 101);
    outline.fDOMReadableLimit = 100;
    // The text-only row joins "cell", "inside", "s" and "late child" with nothing between them.
    const WriteRow rows[] = {
        {"a form alone runs to its end marker", form, TOVA_OUTLINEWRITE_OUTER, "<form><input>cell</form>"},
        {"an element without an end tag, in the empty form", input,
         TOVA_OUTLINEWRITE_OUTER | TOVA_OUTLINEWRITE_EMPTYTAGS, "<input />"},
        {"the page", body, TOVA_OUTLINEWRITE_OUTER,
         "<body><form><input>cell</form>inside<span title=\"t\">s</span><?target data?>late child</body>"},
        {"text only", body, TOVA_OUTLINEWRITE_TEXTONLY, "cellinsideslate child"},
        {"bare CDATA leaves processing instructions out", pi, TOVA_OUTLINEWRITE_OUTER | TOVA_OUTLINEWRITE_BARECDATA,
         ""},
    };
    ExpectRows(rows, TPageOutline_WriteHTML);
    ExpectNothingOnFailure(&outline, body, TPageOutline_WriteHTML);
}

// A script's or style sheet's text is read back as it stands: written with
// entities, a saved page's "a < b" would run as "a &lt; b".
TEST_F(OutlineWriteTest, ScriptAndStyleTextsAreWrittenAsTheyStand)
{
    const tova_pix body = Html(root, TOVA_HTML_TAG_BODY, 1);
    Text(Html(body, TOVA_HTML_TAG_SCRIPT, 2), "if (a < b && c > d) f();", 3);
    Text(Html(body, TOVA_HTML_TAG_STYLE, 4), "p > b { color: red }", 5);
    Text(Html(body, TOVA_HTML_TAG_P, 6), "a < b", 7);
    // The parent element decides: the same "<" stays bare under script and style and becomes
    // "&lt;" under p.
    const WriteRow rows[] = {
        {"the page", body, TOVA_OUTLINEWRITE_OUTER,
         "<body><script>if (a < b && c > d) f();</script><style>p > b { color: red }</style><p>a &lt; b</p></body>"},
    };
    ExpectRows(rows, TPageOutline_WriteHTML);
}

// A namespace is declared once, on the outermost element (or after the
// attribute) that needs it while that one is open; a later sibling
// declares it again.
TEST_F(OutlineWriteTest, TheXMLWriterDeclaresEachNamespaceWhereItIsFirstNeeded)
{
    const char* feed = "urn:feed";
    const tova_pix top = NS(root, "top", nullptr, nullptr);
    const tova_pix outer = NS(top, "entry", feed, "f");
    // The title has the prefix and URI its open parent has declared, so it is written without a
    // declaration of its own.
    Text(NS(outer, "title", feed, "f"), "a<b");
    NS(outer, "empty", feed, "f");
    const tova_pix second = NS(top, "entry", feed, "f");
    // The value contains a double quote and is therefore written in single quotes, and the
    // declaration of l follows the attribute that needed it.
    Attribute(second, Foreign("ref"), "x\"y", "urn:link", "l");
    Attribute(second, Foreign("plain"), "");
    // Without a prefix the URI is declared as the default namespace, xmlns="urn:plain".
    const tova_pix plain = NS(top, "item", "urn:plain", nullptr);
    TPageOutline_AddPI(&outline, plain, "go", 2, "now", 3, 0);
    TPageOutline_AddComment(&outline, plain, "c", 1, 0);
    // Elements without content close with " />" here although the empty-tags flag is not given. In
    // the inner form the entry's own tag is not written, so title and empty are siblings with no
    // open declaration above them and both declare f.
    const WriteRow rows[] = {
        {"outer form", top, TOVA_OUTLINEWRITE_OUTER,
         "<top>"
         "<f:entry xmlns:f=\"urn:feed\"><f:title>a&lt;b</f:title><f:empty /></f:entry>"
         "<f:entry xmlns:f=\"urn:feed\" l:ref='x\"y' xmlns:l=\"urn:link\" plain=\"\" />"
         "<item xmlns=\"urn:plain\"><?go now?><!--c--></item>"
         "</top>"},
        {"inner form: no open tag declares for the children", outer, 0,
         "<f:title xmlns:f=\"urn:feed\">a&lt;b</f:title><f:empty xmlns:f=\"urn:feed\" />"},
        {"text only", top, TOVA_OUTLINEWRITE_TEXTONLY | TOVA_OUTLINEWRITE_RAWTEXT, "a<b"},
    };
    ExpectRows(rows, TPageOutline_WriteXML);
    ExpectNothingOnFailure(&outline, top, TPageOutline_WriteXML);
}

}  // namespace
