/*
 * Feeds small HTML documents to the parser and checks the outline it builds, mostly as a nested
 * string such as html(head,body(p('x'))). One fixture holds the parser with the document, pane,
 * depot and content it works on, all tied together by pointers, so a test changes a setting there
 * first and then starts the parse. Bytes reach the parser in two ways: pushed in chunks of a
 * chosen size, or read by the parser itself from the content filled at the start. Scripts are
 * never executed: a callback notes their text and line so that tests can compare them. The later
 * tests also cover attribute collection, the wrapper that shows media as a page, time limits and
 * allocation failures.
 */
#include "tova/libwww/browser/tests/content_bytes_test_support.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include "kernel/generation.h"

namespace tova2 {
namespace {

// A content of what the parser reads: its bytes, type (whose flags and name
// the registry gives), states and address (its URL); false when its bytes or
// address could not be stored (no memory).
bool FillContent(TContent* content, const char* text, int32_t length, int32_t type, tova_bool done,
                 const char* address, tova_bool aborted)
{
    // The result is only returned at the end, so type, flags and address are still set on a
    // content whose bytes could not be stored.
    const bool written = content_bytes_test::Receive(content, text, length);
    content->fSpec->fCore->fMIMEType = type;
    if (aborted)
        TContent_Abort(content);
    TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, done);
    if (!address)
        return written;
    // The local handle is deleted once the address is stored, so this function holds no string
    // when it returns.
    const TFixedString url = FixedString_NewCS(address);
    if (!url)
        return false;
    TContentSpec_StoreURL(content->fSpec, url);
    TFixedString_Delete(url);
    return written;
}

// Table-driven tests call TearDown and SetUp again inside their loops to get a new state for each
// row. Neither of the two touches fType, fScriptCharSet or fRan, so those carry over from row to
// row.
class HTMLParserTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
        // Shown frames are why the content of noframes stays raw text in the table of cases; a
        // test that wants it parsed turns fShowFrames off after SetUp.
        fPane.fShowFrames = fPane.fShowTables = fPane.fShowIFrames = fPane.fShowEmbeds = tova_true;
        fDoc.fOutline = &fOutline;
        fDoc.fPane = &fPane;
        fDoc.fDepot = &fHost.fPageDepot;
        // The starting character set matters to the restart tests: a meta tag that names
        // ISO-8859-1 agrees with it and causes no restart, one that names another set does.
        fDoc.fCharSet = TOVA_CHARSET_ISO_8859_1;
        // With -1 no character set is forced, so the document may choose its own.
        // ForcedOrSameCharSetDoesNotRestart puts a real one here.
        fDoc.fForcedCharSet = -1;
        fDoc.fRunScript = &HTMLParserTest::RunScript;
        // RunScript is static and finds its way back to the fixture through this pointer.
        fDoc.fUser = this;
        fHostClass.fOpenerContext = &fHub;
        fHostClass.fPrepareRequest = [](TBrowserPane*, TContentRequest*) {};
        fHost.fClass = &fHostClass;
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        // The depot gets its class and its host before it is set up, and TearDown goes the other
        // way: depot first, then the depot's class.
        TPageDepot_Bind(&fHost.fPageDepot, &fDepotClass, &fHost);
        ASSERT_TRUE(TPageDepot_Setup(&fHost.fPageDepot, tova_false));
        TextHTMLParser_SetupClass(&fClass);
        fContent = TContent_New();
        ASSERT_NE(fContent, nullptr);
    }
    void TearDown() override
    {
        // The parser goes first, because it was begun on the content and the document that the
        // next lines take apart.
        TTextHTMLParser_Reset(&fParser);
        TContent_Release(fContent);
        TBrowserPane_ClearTitle(&fPane);
        for (TString s : {fDoc.fBaseURL, fDoc.fBaseTarget})
            if (s)
                tova2::tova_std_vhandle_free(s);
        TPageOutline_Teardown(&fOutline);
        TPageDepot_Tidy(&fHost.fPageDepot, tova_false);
        TPageDepotClass_Finalize(&fDepotClass);
        // ScriptFileNotFetchedRunsNothing gives the host a content to stand for the loaded page;
        // it is released here and not in that test.
        if (fHost.fContent)
            TContent_Release(fHost.fContent);
        Tova2MemoryTest::TearDown();
    }

    // Stands in for the script engine. Each call adds "text@line" to fRan, for example "go() @3",
    // and reports success at once; fScriptCharSet keeps only the character set of the latest call.
    static tova_bool RunScript(TNetworkDocument* doc, const char* text, int32_t length, int32_t line,
                               int32_t charset)
    {
        auto* self = static_cast<HTMLParserTest*>(doc->fUser);
        self->fScriptCharSet = charset;
        self->fRan.push_back(std::string(text, size_t(length)) + "@" + std::to_string(line));
        return tova_true;
    }
    // The script files the page depot was asked for.
    int32_t Requests()
    {
        TPageDepot* depot = &fHost.fPageDepot;
        int32_t n = 0;
        // Counts the direct children of the inclusion root, so a page without script files gives
        // 0.
        for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
             pix = TTree_Next(&depot->fTree, pix))
            ++n;
        return n;
    }

    // Feeds the content `chunk` bytes at a time, as a network document does,
    // starting again from the first byte when the parser asks to.
    int32_t Feed(const std::string& html, size_t chunk, int32_t max_calls = 100000)
    {
        Begin(html);
        // Begin cannot return a result, so it leaves the failure in fBytesMissing. The -1 matters
        // to the out-of-memory test, which takes any result but DONE as a failed try.
        if (fBytesMissing)
            return -1;
        // Begin marked the content as done. The flag is taken back because from here on the bytes
        // arrive piece by piece.
        TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, tova_false);
        size_t consumed = 0;
        size_t arrived = 0;
        for (int32_t call = 0; call < max_calls; ++call) {
            // The window grows on every call even when the parser used nothing, so a token longer
            // than the chunk fits in the end. With 20 bytes and a chunk of 7, a parser that
            // consumes nothing is offered 7, then 14, then 20 bytes.
            arrived = std::min(html.size(), std::max(arrived, consumed) + chunk);
            int32_t length = int32_t(arrived - consumed);
            // An empty document has arrived in full at the first call, so the parser gets zero
            // bytes with the end flag set.
            const tova_bool end = arrived == html.size();
            // The length goes in as the number of bytes offered and comes back as the number used;
            // the unused rest is offered again next time.
            const int32_t r = TTextHTMLParser_Continue(&fParser, html.data() + consumed, &length, end);
            if (r == TOVA_HTML_CONTINUE_RESTART) {
                // Both counters go back to the first byte, the local one and the outline's. What
                // had arrived stays arrived, so the second pass is offered at least as much as the
                // first had seen.
                consumed = 0;
                fOutline.fConsumed = 0;
                continue;
            }
            consumed += size_t(length);
            if (r != TOVA_HTML_CONTINUE_MORE)
                return r;
        }
        // The calls ran out. A parser that stops making progress fails the test here and does not
        // hang it.
        return -1;
    }

    // A fresh parse of `html` (the content complete) over an empty tree.
    void Begin(const std::string& html)
    {
        // A class in the parser means that it was begun before, so the old parse is reset and its
        // tree emptied. In a test's first parse the outline comes straight from SetUp and needs
        // neither.
        if (fParser.fClass) {
            TTextHTMLParser_Reset(&fParser);
            ASSERT_TRUE(TPageOutline_Restart(&fOutline));
        }
        // A failure is only noted, since this method must return void for its ASSERT lines; the
        // parse begins even without the bytes.
        fBytesMissing = !FillContent(fContent, html.data(), int32_t(html.size()), fType, tova_true, nullptr, 0);
        ASSERT_TRUE(TTextHTMLParser_Begin(&fParser, &fClass, &fDoc, fContent, tova_false));
    }
    // Resumes until the parser ends or stops reading.
    int32_t Resume()
    {
        for (int32_t call = 0; call < 1000; ++call) {
            // MORE with an unchanged fConsumed means that the parser waits for something. That
            // MORE goes back to the caller, where another round would only spin. After 1000 rounds
            // the result is -1.
            const int32_t before = fOutline.fConsumed;
            const int32_t r = TTextHTMLParser_Resume(&fParser);
            if (r != TOVA_HTML_CONTINUE_MORE || fOutline.fConsumed == before)
                return r;
        }
        return -1;
    }

    // Prints an item and, by recursion, all below it. An element is its name with its children in
    // brackets, text is quoted, literal text gets an L in front, and a soft hyphen is SHY. Thus
    // a&nbsp;b gives 'a',L' ','b'.
    std::string Dump(tova_pix item)
    {
        TTree* tree = &fOutline.fTree;
        std::string out;
        switch (TPageOutline_KindOf(&fOutline, item)) {
        case TOVA_OUTLINE_TYPEID_ELEMENT: {
            out = TOutlineItem_GetHTMLElementInfo(&fOutline, item)->fToken.fName;
            tova_pix child = TTree_FirstChild(tree, item);
            // A childless element prints without brackets, so an empty head reads head and not
            // head().
            if (child) {
                out += "(";
                for (; child; child = TTree_Next(tree, child))
                    out += Dump(child) + (TTree_Next(tree, child) ? "," : "");
                out += ")";
            }
            return out;
        }
        case TOVA_OUTLINE_TYPEID_TEXT: {
            auto* text = static_cast<TOutlineText*>(TTree_LockItem(tree, item));
            // The fields are copied out while the item is locked, because the pointer is not used
            // after the unlock.
            const int32_t offset = text->fOffset;
            const int32_t length = text->fLength;
            const bool literal = text->fType->fVariant == TOVA_OUTLINE_TEXT_LITERAL;
            const bool soft = text->fType->fVariant == TOVA_OUTLINE_TEXT_SOFT_HYPHEN;
            TTree_UnlockItem(tree, item);
            if (soft)
                return "SHY";
            // An item holds only an offset and a length; the characters lie in the outline's
            // shared text, which is locked just long enough to copy them.
            const char* bytes = TPageOutline_LockText(&fOutline);
            out = (literal ? "L'" : "'") + std::string(bytes + offset, size_t(length)) + "'";
            TPageOutline_UnlockText(&fOutline);
            return out;
        }
        default:
            // Items of other kinds have no mark of their own: their children are printed one after
            // the other without a comma.
            for (tova_pix child = TTree_FirstChild(tree, item); child; child = TTree_Next(tree, child))
                out += Dump(child);
            return out;
        }
    }
    std::string Tree() { return Dump(fOutline.fTree.fRootPix); }
    std::string Attr(const char* element, const char* name)
    {
        tova_pix found = tova_pix_nil;
        const TElementInfo* info = HTMLElementInfo_Find(element, int32_t(strlen(element)));
        if (!TPageOutline_FindElementNamed(&fOutline, fOutline.fTree.fRootPix, nullptr, 0, info->fToken.fID,
                                           cTova_LangHTML, &found, tova_false))
            return "<no element>";
        // The value comes back as a place in the outline's text, not as a string, so it is read
        // under the text lock below.
        int32_t offset = 0;
        int32_t length = 0;
        if (!TOutlineItem_FindAttr(&fOutline, found, name, int32_t(strlen(name)), -1, cTova_LangHTML, &offset,
                                   &length))
            return "<none>";
        const char* bytes = TPageOutline_LockText(&fOutline);
        std::string value(bytes + offset, size_t(length));
        TPageOutline_UnlockText(&fOutline);
        return value;
    }
    std::string Title()
    {
        if (!fPane.fTitle)
            return "<none>";
        std::string s(static_cast<const char*>(tova2::tova_std_vhandle_lock(fPane.fTitle)), size_t(TString_Length(fPane.fTitle)));
        tova2::tova_std_vhandle_unlock(fPane.fTitle);
        return s;
    }

    TPageOutline fOutline{};
    THTMLPane fPane{};
    TNetworkDocument fDoc{};
    TPageDepotClass fDepotClass{};
    TBrowserPane fHost{};  // the pane whose depot the document's files go to
    TContentHub fHub{};    // what the files' requests are made over
    TBrowserPaneClass fHostClass{};
    TTextHTMLParserClass fClass{};
    TTextHTMLParser fParser{};
    TContent* fContent = nullptr;
    bool fBytesMissing = false;  // the last begun content lacks its bytes (no memory)
    // Begin gives this type to the content, so a test for another type sets it before it feeds.
    int32_t fType = TOVA_MIME_TEXT_HTML;
    // Stays -1 until a script has run, which no character set in these tests equals.
    int32_t fScriptCharSet = -1;
    // One "text@line" entry for each script run, in the order they ran.
    std::vector<std::string> fRan;
};

// One row: a name for the failure trace, the input, and the tree as Dump prints it.
struct TreeCase {
    const char* fName;
    const char* fHTML;
    const char* fTree;
};

// Each row must hold for any chunk size, since two tests feed the same table, one whole and one
// byte by byte. In the expected trees, _x_caption, _x_tr and _x_td are items the parser puts in
// for text or tags that a table cannot hold at that place, and _end-form marks where a form ended.
// Neighbouring texts are not joined: a<!-- c -->b stays 'a','b'.
const TreeCase kTreeCases[] = {
    {"empty", "", "html(head,body)"},
    {"text implies the body", "  \n hello", "html(head,body(' hello'))"},
    {"white space before the body", "<head> </head>  <p>x", "html(head,body(p('x')))"},
    {"block closes a paragraph", "<p>a<div>b</div>", "html(head,body(p('a'),div('b')))"},
    {"not across a table", "<p><table><td><div>x</div></table>",
     "html(head,body(p(table(tbody(tr(td(div('x'))))))))"},
    {"text in a table", "<table>cap<tr><td>x</td></tr></table>",
     "html(head,body(table(_x_caption('cap'),tbody(tr(td('x'))))))"},
    {"text in a row", "<table><tr>y</tr></table>", "html(head,body(table(tbody(tr(_x_td('y'))))))"},
    {"cell in a table", "<table><td>1<td>2</table>", "html(head,body(table(tbody(tr(td('1'),td('2'))))))"},
    {"list in a list item", "<ul><li>a<ul><li>b</ul></ul>", "html(head,body(ul(li('a'),ul(li('b')))))"},
    {"second form ignored", "<form><form>x</form>", "html(head,body(form('x',_end-form)))"},
    {"form in a table", "<table><form><tr><td>x</td></tr></form></table>",
     "html(head,body(table(_x_caption(form),tbody(tr(td('x')),_end-form))))"},
    {"form after a nested table", "<table><td><table><td>a</table><form>x</form></table>",
     "html(head,body(table(tbody(tr(td(table(tbody(tr(td('a')))),form('x',_end-form)))))))"},
    {"select drops text", "<select>junk<option>one</select>", "html(head,body(select(option('one'))))"},
    {"iframe drops content", "<iframe><b>x</b></iframe>after", "html(head,body(iframe,'after'))"},
    {"frameset after text", "hello<frameset><frame src=a></frameset>", "html(head,body('hello'))"},
    {"frameset before text", "<frameset cols='1,1'><frame src=a><frame src=b></frameset>text",
     "html(head,frameset(frame,frame))"},
    {"no-break space and soft hyphen", "a&nbsp;b&shy;c", "html(head,body('a',L' ','b',SHY,'c'))"},
    {"style end in a script", "<script type=x>a</style>b</script>", "html(head(script('a','</style>','b')),body)"},
    {"bold end in a title", "<title>a</b>c</title>", "html(head(title('a','</b>','c')),body)"},
    {"line break after pre", "<pre>\nx\n</pre>", "html(head,body(pre('x\n')))"},
    {"quotation marks", "<q>hi</q>", "html(head,body(q('\"','hi','\"')))"},
    {"comments dropped", "a<!-- c -->b", "html(head,body('a','b'))"},
    {"stray markup is text", "per<>\nx</pre>", "html(head,body('per','<> x'))"},
    {"style text", "<style>p{}</style>x", "html(head(style('p{}')),body('x'))"},
    {"optgroup only in a select", "<optgroup>a<select><optgroup label=x><option>o</select>",
     "html(head,body('a',select(optgroup(option('o')))))"},
    {"open elements close at the end", "<div><b>x", "html(head,body(div(b('x'))))"},
    {"a link closes a link", "<a href=1>x<a href=2>y", "html(head,body(a('x'),a('y')))"},
    {"definition terms", "<dl><dt>t<dd>d<dt>u</dl>", "html(head,body(dl(dt('t'),dd('d'),dt('u'))))"},
    {"legend only in a field set", "<legend>a</legend><fieldset><legend>b<legend>c</fieldset>",
     "html(head,body('a',fieldset(legend('b'),legend('c'))))"},
    {"area only in a map", "<area><map><area href=x></map>", "html(head,body(map(area)))"},
    {"tab kept in a text area", "<textarea>a\tb</textarea>", "html(head,body(textarea('a\tb')))"},
    {"noscript shown without scripts", "x<noscript><b>n</b></noscript>", "html(head,body('x',noscript(b('n'))))"},
    {"noframes hidden when frames show", "<noframes><b>n</b></noframes>", "html(head(noframes('<b>n','</b>')),body)"},
    {"xmp is raw", "<xmp><i>x</i></xmp>", "html(head,body(xmp('<i>x','</i>')))"},
    {"plain text to the end", "<plaintext><a></plaintext>", "html(head,body(plaintext('<a></plaintext>')))"},
    {"references as text", "&lt;&#65;&bogus;", "html(head,body('<','A','&bogus;'))"},
    {"cell closes a cell", "<table><tr><td>1<th>2</tr><tr><td>3</table>",
     "html(head,body(table(tbody(tr(td('1'),th('2')),tr(td('3'))))))"},
    {"implied row gives way to a cell", "<table><tbody>t<td>x</table>",
     "html(head,body(table(tbody(_x_tr('t'),tr(td('x'))))))"},
    {"table in a cell", "<table><td><table><td>in</table>out</table>",
     "html(head,body(table(tbody(tr(td(table(tbody(tr(td('in')))),'out'))))))"},
    {"end tag closes", "<b>x</b>y", "html(head,body(b('x'),'y'))"},
    {"no-break space dropped in a select", "<select>&nbsp;<option>o</select>", "html(head,body(select(option('o'))))"},
    {"implied body becomes the frame set", "<div><frameset><frame></frameset>", "html(head,frameset(div,frame))"},
    {"pre keeps white space after a block", "<pre><div>  a</div></pre>", "html(head,body(pre(div('  a'))))"},
    {"image becomes img", "<image src=x>", "html(head,body(img))"},
    {"col implies a column group", "<table><col><tr><td>x</table>",
     "html(head,body(table(colgroup(col),tbody(tr(td('x'))))))"},
    {"repeated body", "<body bgcolor=red>x<body text=blue bgcolor=green>", "html(head,body('x'))"},
};

TEST_F(HTMLParserTest, BuildsTheRepairedTreeOfEachCase)
{
    for (const TreeCase& c : kTreeCases) {
        SCOPED_TRACE(c.fName);
        // gtest has already called SetUp for this test, so the loop tears down first; the last row
        // is left for gtest's own TearDown.
        TearDown();
        SetUp();
        // The chunk of 1 MiB is larger than any row, so the first call offers the whole document
        // with the end flag set.
        EXPECT_EQ(Feed(c.fHTML, 1 << 20), TOVA_HTML_CONTINUE_DONE);
        EXPECT_EQ(Tree(), c.fTree);
        // At the end nothing may stay open: the writer and the readable mark are both back at the
        // root, even for input such as <div><b>x that closes none of its elements.
        EXPECT_EQ(fParser.fWriterPix, fOutline.fTree.fRootPix);
        EXPECT_EQ(fOutline.fReadable, fOutline.fTree.fRootPix);
        EXPECT_EQ(fOutline.fReadableOpen, 0);
    }
}

// Cuts every tag, reference and comment at each of its bytes. A token that is not complete must
// stay unconsumed and leave nothing behind in the tree.
TEST_F(HTMLParserTest, OneByteFeedingGivesTheSameTree)
{
    for (const TreeCase& c : kTreeCases) {
        SCOPED_TRACE(c.fName);
        TearDown();
        SetUp();
        EXPECT_EQ(Feed(c.fHTML, 1), TOVA_HTML_CONTINUE_DONE);
        EXPECT_EQ(Tree(), c.fTree);
    }
}

// The first meta differs from ISO-8859-1 and restarts the parse. The second names yet another set,
// but a choice has been made, so Shift_JIS stays and the count stays 1. Each meta appears once in
// the tree, which shows that the restart dropped what the first pass had built.
TEST_F(HTMLParserTest, MetaNamingAnotherCharSetRestartsOnce)
{
    const std::string html =
        "<meta http-equiv=Content-Type content='text/html; charset=Shift_JIS'>"
        "<meta http-equiv=content-type content='text/html; charset=utf-8'><title>t</title>x";
    EXPECT_EQ(Feed(html, 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(fDoc.fCharSet, TOVA_CHARSET_SHIFT_JIS);
    EXPECT_EQ(fPane.fRestarts, 1);
    EXPECT_EQ(Tree(), "html(head(meta,meta,title('t')),body('x'))");
    EXPECT_EQ(Title(), "t");
}

TEST_F(HTMLParserTest, XMLDeclarationNamesTheCharSet)
{
    // Fed byte by byte, so the declaration is recognised only once all of it has arrived. It
    // changes the set and restarts the parse, yet leaves no item in the tree.
    EXPECT_EQ(Feed("<?xml version='1.0' encoding='utf-8'?><p>x", 1), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(fDoc.fCharSet, TOVA_CHARSET_UTF_8);
    EXPECT_EQ(fPane.fRestarts, 1);
    EXPECT_EQ(Tree(), "html(head,body(p('x')))");
}

TEST_F(HTMLParserTest, XHTMLEmptyElementTagsAlsoClose)
{
    // The flag and the type are set before Feed because Begin reads both. With them <p/> closes at
    // once, so x becomes a neighbour of p and not its child.
    fClass.fClassFlags = TOVA_HTML_CLASS_XHTML;
    fType = TOVA_MIME_XHTML;
    EXPECT_EQ(Feed("<p/>x<span/>y", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Tree(), "html(head,body(p,'x',span,'y'))");
}

TEST_F(HTMLParserTest, NamespacePrefixesPickTheLanguage)
{
    TXXMLSchema registry;
    TXXMLSchema_Init(&registry);
    TXXMLSchemaEntry xhtml;
    TXXMLSchema_InitXHTMLEntry(&xhtml);
    ASSERT_TRUE(TXXMLSchema_AddName(&registry, &xhtml));
    // A language of the registry without a name table.
    TXXMLSchemaEntry svg;
    // The entry has no names of its own, only a test that accepts the namespace address urn:svg,
    // so its elements are recognised as foreign but not as any known element.
    TXXMLSchema_InitEntry(&svg, &cTova_XXMLLanguages[6], nullptr, nullptr,
                          [](const char* text, int32_t length) -> tova_bool {
                              return tova_ss_equal_ss(text, length, "urn:svg", 7);
                          },
                          nullptr);
    ASSERT_TRUE(TXXMLSchema_AddName(&registry, &svg));
    fDoc.fSchemas = &registry;
    fClass.fClassFlags = TOVA_HTML_CLASS_NAMESPACES;
    const std::string html = "<html xmlns='http://www.w3.org/1999/xhtml'><body>"
                             "<h:p xmlns:h='http://www.w3.org/1999/xhtml' h:align=left>a</h:p>"
                             "<s:rect xmlns:s='urn:svg'>b</s:rect><s:rect>c</s:rect>"
                             "<o:b xmlns:o='urn:other'>d</o:b></body></html>";
    // The second round runs on the same fixture and so also covers Begin's path for a parser that
    // was used before.
    for (size_t chunk : {size_t(1) << 20, size_t(1)}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Feed(html, chunk), TOVA_HTML_CONTINUE_DONE);
        // A prefix bound to the XHTML address gives a plain p. The two s:rect elements vanish but
        // their text stays. The prefix o is bound to an address that the registry does not have,
        // and its b is still taken as HTML.
        EXPECT_EQ(Tree(), "html(head,body(p('a'),'b','c',b('d')))");
        // The prefix is dropped from h:align, and the namespace declaration itself is not kept as
        // an attribute.
        EXPECT_EQ(Attr("p", "align"), "left");
        EXPECT_EQ(Attr("p", "xmlns:h"), "<none>");
    }
}

TEST_F(HTMLParserTest, DeferredScriptGoesToTheQueue)
{
    // Static, because a lambda that becomes a plain function pointer cannot capture. It outlives
    // the test and is therefore cleared before use.
    static std::string queued;
    queued.clear();
    fDoc.fDefer = [](TNetworkDocument*, const char* text, int32_t length, int32_t) {
        queued.assign(text, size_t(length));
    };
    EXPECT_EQ(Feed("<script defer>later()</script>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(queued, "later()");
    // The queue takes the place of running: the script must not reach RunScript as well.
    EXPECT_TRUE(fRan.empty());
}

TEST_F(HTMLParserTest, ForcedOrSameCharSetDoesNotRestart)
{
    const std::string html = "<meta http-equiv=content-type content='text/html; charset=iso-8859-1'>x";
    EXPECT_EQ(Feed(html, 1 << 20), TOVA_HTML_CONTINUE_DONE);
    // The second half forces the very set in use, so the utf-8 of the next meta must be passed
    // over. The restart count is checked once for both halves, as the pane stays the same.
    fDoc.fForcedCharSet = TOVA_CHARSET_ISO_8859_1;
    EXPECT_EQ(Feed("<meta http-equiv=content-type content='text/html; charset=utf-8'>x", 1 << 20),
              TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(fPane.fRestarts, 0);
}

TEST_F(HTMLParserTest, InlineScriptRunsFromItsLineAndYields)
{
    const std::string html = "a\r\nb\n<script>go() -->  </script>c";
    EXPECT_EQ(Feed(html, 1 << 20), TOVA_HTML_CONTINUE_DONE);
    ASSERT_EQ(fRan.size(), 1u);
    EXPECT_EQ(fRan[0], "go() @3");
    // The tree keeps the script's full text, including the part that did not run.
    EXPECT_EQ(Tree(), "html(head,body('a b ',script('go() -->  '),'c'))");
}

TEST_F(HTMLParserTest, ScriptTagWhileAScriptRunsWaits)
{
    const std::string html = "x<script>s()</script>";
    Begin(html);
    // Acts as if a script were running, so the parser may read up to the script tag but not past
    // it.
    fDoc.fRunningScript = 1;
    int32_t length = int32_t(html.size());
    EXPECT_EQ(TTextHTMLParser_Continue(&fParser, html.data(), &length, tova_true), TOVA_HTML_CONTINUE_MORE);
    // Only the x is used although all bytes were offered with the end flag: the tag is left unread
    // until the running script ends.
    EXPECT_EQ(length, 1);
    EXPECT_EQ(Tree(), "html(head,body('x'))");
    fDoc.fRunningScript = 0;
    // Resume takes no bytes from the caller; it goes on with the content that Begin filled with
    // the same document.
    EXPECT_EQ(Resume(), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(fRan, std::vector<std::string>{"s()@1"});
}

TEST_F(HTMLParserTest, ExternalScriptWaitsForItsFile)
{
    const std::string html = "<script src='lib.js' charset=utf-8>inline()</script>after";
    // A relative file is found against the page's address.
    fDoc.fPageURL = String_NewCS("http://p.example/page.html");
    Begin(html);
    EXPECT_EQ(TTextHTMLParser_Resume(&fParser), TOVA_HTML_CONTINUE_MORE);
    EXPECT_EQ(Requests(), 1);
    EXPECT_TRUE(fHost.fPageDepot.fFlag & TOVA_DEPOT_LOADS_SCRIPT);
    // The file waits for the host's reply.
    const tova_pix script_file = fParser.fInclusion;
    // The inclusion is worked on as a copy: read, changed and written back. The content that came
    // with the request is released and the wait flag set, which puts the file in the state of a
    // request without a reply.
    TPageInclusion inclusion;
    ASSERT_TRUE(TPageDepot_ReadInclusion(&fHost.fPageDepot, script_file, &inclusion));
    ASSERT_NE(inclusion.fContent, nullptr);
    TContent_Release(inclusion.fContent);
    inclusion.fContent = nullptr;
    inclusion.fFlag |= TOVA_PAGEINCL_FLAG_WAIT_REPLY;
    TPageDepot_WriteInclusion(&fHost.fPageDepot, script_file, &inclusion);
    const int32_t waiting = fOutline.fConsumed;
    // While the reply is outstanding, resuming reads nothing: the result is 0 and the position
    // does not move, so the text after the script cannot get ahead of it.
    EXPECT_EQ(TTextHTMLParser_Resume(&fParser), 0);
    EXPECT_EQ(fOutline.fConsumed, waiting);

    const std::string file = "fromfile()";
    TContent* loaded = TContent_New();
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(FillContent(loaded, file.data(), int32_t(file.size()), 0, tova_true, nullptr, 0));
    // The content is given to the inclusion and not released by this test. Content and cleared
    // wait flag are written back together, so the parser cannot see one without the other.
    inclusion.fContent = loaded;
    inclusion.fFlag &= ~TOVA_PAGEINCL_FLAG_WAIT_REPLY;
    TPageDepot_WriteInclusion(&fHost.fPageDepot, script_file, &inclusion);
    EXPECT_EQ(Resume(), TOVA_HTML_CONTINUE_DONE);
    // The file's text runs and the inline text does not.
    EXPECT_EQ(fRan, std::vector<std::string>{"fromfile()@1"});
    // The set comes from the charset attribute of the script tag, as the document itself is in
    // ISO-8859-1.
    EXPECT_EQ(fScriptCharSet, TOVA_CHARSET_UTF_8);
    EXPECT_EQ(Tree(), "html(head(script('<script src=\'lib.js\' charset=utf-8>inline()')),body('after'))");
    // TearDown frees only the base address and the base target, so a test that sets the page
    // address frees it and clears the field.
    tova2::tova_std_vhandle_free(fDoc.fPageURL);
    fDoc.fPageURL = tova_vhandle_nil;
}

// The host answered the file's request without a content: the parser says
// so and runs nothing, reading no content that is not there.
TEST_F(HTMLParserTest, AScriptFileAnsweredWithoutContentRunsNothing)
{
    fDoc.fPageURL = String_NewCS("http://p.example/page.html");
    Begin("<script src=lib.js>inline()</script>after");
    EXPECT_EQ(TTextHTMLParser_Resume(&fParser), TOVA_HTML_CONTINUE_MORE);
    const tova_pix script_file = fParser.fInclusion;
    TPageInclusion inclusion;
    ASSERT_TRUE(TPageDepot_ReadInclusion(&fHost.fPageDepot, script_file, &inclusion));
    TContent_Release(inclusion.fContent);
    // Unlike in the test above, no wait flag is set. No content and no wait together mean that the
    // request is over and brought nothing.
    inclusion.fContent = nullptr;
    TPageDepot_WriteInclusion(&fHost.fPageDepot, script_file, &inclusion);
    {
        // The assert is expected only inside this block, around the one call that raises it.
        TovaExpectAsserts asserts;
        EXPECT_EQ(Resume(), TOVA_HTML_CONTINUE_DONE);
        EXPECT_TRUE(asserts.Saw("TContent_CheckDone"));
    }
    EXPECT_TRUE(fRan.empty());
    // Parsing goes on past the failed script: the element stays in the tree and the text after it
    // is read.
    EXPECT_EQ(Tree(), "html(head(script('<script src=lib.js>inline()')),body('after'))");
    tova2::tova_std_vhandle_free(fDoc.fPageURL);
    fDoc.fPageURL = tova_vhandle_nil;
}

TEST_F(HTMLParserTest, ScriptFileNotFetchedRunsNothing)
{
    // Forbidden by the pane, or refused as the page's own address.
    fPane.fScriptDisables = TOVA_SCRIPT_DISABLE_FILES;
    EXPECT_EQ(Feed("<script src=lib.js>inline()</script>x", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Requests(), 0);
    EXPECT_TRUE(fRan.empty());
    EXPECT_EQ(Tree(), "html(head(script('<script src=lib.js>inline()')),body('x'))");

    fPane.fScriptDisables = 0;
    fDoc.fPageURL = String_NewCS("http://p.example/page.html");
    const TFixedString page_url = FixedString_NewCS("http://p.example/page.html");
    fHost.fContent = TBrowserContent_NewForURL(nullptr, page_url, 10, 0);
    TFixedString_Delete(page_url);
    EXPECT_EQ(Feed("<script src=page.html>inline()</script>x", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    tova2::tova_std_vhandle_free(fDoc.fPageURL);
    fDoc.fPageURL = tova_vhandle_nil;
    EXPECT_EQ(Requests(), 0);
    EXPECT_TRUE(fRan.empty());
}

TEST_F(HTMLParserTest, OnlyTheFirstTitleCounts)
{
    EXPECT_EQ(Feed("<title>  One \n  two </title><title>Other</title>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    // Blanks at both ends are cut, and a run of blanks and line ends inside becomes one blank. The
    // second title changes nothing.
    EXPECT_EQ(Title(), "One two");
}

TEST_F(HTMLParserTest, RepeatedBodyAddsOnlyNewAttributes)
{
    EXPECT_EQ(Feed("<body bgcolor=red>x<body text=blue bgcolor=green>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    // The second body tag never overrides: bgcolor stays red, while text, which the first tag did
    // not have, is added.
    EXPECT_EQ(Attr("body", "bgcolor"), "red");
    EXPECT_EQ(Attr("body", "text"), "blue");
    EXPECT_TRUE(fOutline.fFlag & TOVA_OUTLINE_BODY_MERGED);
}

TEST_F(HTMLParserTest, FirstAttributeWinsAndUnknownNamesAreDropped)
{
    EXPECT_EQ(Feed("<p align=left align=right bogus=1>x<object bogus=2>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    // Of two equal names the first is kept. A name unknown to HTML is dropped on p but kept on
    // object.
    EXPECT_EQ(Attr("p", "align"), "left");
    EXPECT_EQ(Attr("p", "bogus"), "<none>");
    EXPECT_EQ(Attr("object", "bogus"), "2");
}

TEST_F(HTMLParserTest, FrameSetBecomesATableOfLinks)
{
    fPane.fFramePrefs = TOVA_FRAMEPREF_ASTABLE;
    EXPECT_EQ(Feed("<frameset cols='50%,50%'><frame name=left src=l.html><frame src=r.html></frameset>", 1 << 20),
              TOVA_HTML_CONTINUE_DONE);
    // Each frame becomes a row with one cell and a link in it. The link's text is the frame's name
    // or, for a frame without one, its source.
    EXPECT_EQ(Tree(), "html(head,body(table(tbody(tr(td(a('left'))),tr(td(a('r.html')))))))");
    EXPECT_EQ(Attr("a", "href"), "l.html");
    EXPECT_EQ(Attr("table", "border"), "1");
}

// The preference is for frame sets only. An ordinary table is repaired as usual, with the bold
// text in an implied caption.
TEST_F(HTMLParserTest, FrameTablePreferenceLeavesOtherTablesAlone)
{
    fPane.fFramePrefs = TOVA_FRAMEPREF_ASTABLE;
    EXPECT_EQ(Feed("<table><b>cap</b><tr><td>x</table>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Tree(), "html(head,body(table(_x_caption(b('cap')),tbody(tr(td('x'))))))");
}

TEST_F(HTMLParserTest, FrameSetColumnsShareARow)
{
    fPane.fFramePrefs = TOVA_FRAMEPREF_ASTABLE | TOVA_FRAMEPREF_COLUMNS | TOVA_FRAMEPREF_IFRAMES;
    EXPECT_EQ(Feed("<frameset cols='1,1'><frame src=a><frame src=b><frame src=c></frameset>", 1 << 20),
              TOVA_HTML_CONTINUE_DONE);
    // Two columns make two cells a row, so the third frame begins a new row. The other preference
    // bit puts an iframe in the cell where a link would be.
    EXPECT_EQ(Tree(), "html(head,body(table(tbody(tr(td(iframe),td(iframe)),tr(td(iframe))))))");
    EXPECT_EQ(Attr("iframe", "height"), "50%");
}

TEST_F(HTMLParserTest, FrameSetDocumentTellsThePane)
{
    EXPECT_EQ(Feed("<frameset><frame src=a></frameset>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(fPane.fFrameSet, 1);
    // State 2 is the automatic mode. A frame set found in that mode moves the pane to state 4.
    fPane.fFrameLoadState = 2;
    EXPECT_EQ(Feed("<frameset><frame src=a></frameset>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(fPane.fFrameLoadState, 4);
    EXPECT_EQ(Tree(), "html(head,frameset(frame))");
}

// The handsets without scripts or browsing modes: noscript content shows
// whatever the script settings say, a frameset makes the frame page at once
// in the automatic mode, and an open pre keeps a table cell's spaces.
TEST_F(HTMLParserTest, ScriptlessClassKeepsItsOlderRules)
{
    // Each row has two expected trees, one for the class with its flags at 0 and one for the
    // scriptless class. The frame setting comes last with a default, so only the row that needs it
    // off names it.
    struct Case {
        const char* fName;
        const char* fHTML;
        int32_t fFrameLoadState;
        const char* fMaster;
        const char* fScriptless;
        tova_bool fShowFrames = tova_true;
    } cases[] = {
        {"noscript", "x<noscript><b>n</b></noscript>y", 0, "html(head,body('x',noscript('<b>n','</b>'),'y'))",
         "html(head,body('x',noscript(b('n')),'y'))"},
        {"noscript end stops at a table", "x<noscript><table><td>a</noscript>b</table>c", 0,
         "html(head,body('x',noscript('<table>','<td>a'),'b','c'))",
         "html(head,body('x',noscript(table(tbody(tr(td('a','b')))),'c')))"},
        {"frameset in the automatic mode", "<frameset><frame src=a></frameset>", 2, "html(head,frameset(frame))",
         "html(head,frameset(frame))"},
        {"noframes end as ever", "x<noframes><table><td>a</noframes>b</table>c", 0,
         "html(head,body('x',noframes(table(tbody(tr(td('a'))))),'b','c'))",
         "html(head,body('x',noframes(table(tbody(tr(td('a'))))),'b','c'))", tova_false},
        {"pre around a table", "<pre><table><td>a   b</table></pre>", 0,
         "html(head,body(pre(table(tbody(tr(td('a b')))))))", "html(head,body(pre(table(tbody(tr(td('a   b')))))))"},
    };
    for (const Case& c : cases) {
        for (const bool scriptless : {false, true}) {
            SCOPED_TRACE(std::string(c.fName) + (scriptless ? " scriptless" : " master"));
            TearDown();
            SetUp();
            // These values go in after SetUp, which turns the frame setting on again and sets up
            // the class anew. The script engine is there in both rounds: the first class keeps
            // noscript content as raw text because of it, the scriptless one parses that content
            // all the same.
            fPane.fHasScriptEngine = tova_true;
            fPane.fFrameLoadState = c.fFrameLoadState;
            fPane.fShowFrames = c.fShowFrames;
            fClass.fClassFlags = scriptless ? TOVA_HTML_CLASS_NO_SCRIPTS : 0u;
            EXPECT_EQ(Feed(c.fHTML, 1 << 20), TOVA_HTML_CONTINUE_DONE);
            EXPECT_EQ(Tree(), scriptless ? c.fScriptless : c.fMaster);
            if (c.fFrameLoadState == 2) {
                // The two classes build the same tree here, so only the pane's state tells them
                // apart: 4 for the first, still 2 for the scriptless one.
                EXPECT_EQ(fPane.fFrameLoadState, scriptless ? 2 : 4);
            }
        }
    }
}

TEST_F(HTMLParserTest, BaseSetsTheDocumentBaseOnce)
{
    EXPECT_EQ(Feed("<base href='http://a.example/d/' target=_top><base href='http://b.example/'>", 1 << 20),
              TOVA_HTML_CONTINUE_DONE);
    ASSERT_TRUE(fDoc.fBaseURL);
    // Only the first base counts; the address in the second tag is ignored.
    EXPECT_TRUE(TString_EqualsCS(fDoc.fBaseURL, "http://a.example/d/"));
    EXPECT_TRUE(TString_EqualsCS(fDoc.fBaseTarget, "_top"));
}

TEST_F(HTMLParserTest, MediaWrapperTextEscapesApostrophes)
{
    const std::string url = "http://x/it's.png";
    TString image = MediaWrapperParser_MakeText(tova_true, "image/png", 9, url.data(), int32_t(url.size()));
    // The address is put between single quotes, so an apostrophe in it would end the attribute
    // early; it's.png becomes it%27s.png.
    EXPECT_TRUE(TString_EqualsCS(image, "<img src='http://x/it%27s.png'>"));
    TString object = MediaWrapperParser_MakeText(tova_false, "audio/x-mld", 11, "a", 1);
    EXPECT_TRUE(TString_EqualsCS(object, "<body scroll=no marginwidth=0 marginheight=0><object width=100% "
                                         "height=100% type='audio/x-mld' data='a'></object>"));
    // The caller owns the strings that the function returns.
    tova2::tova_std_vhandle_free(image);
    tova2::tova_std_vhandle_free(object);
}

TEST_F(HTMLParserTest, OutOfMemoryEndsTheParseWithoutLeaks)
{
    TearDown();
    SetUp();
    fClass.fClassFlags = TOVA_HTML_CLASS_NAMESPACES;
    // Touches many paths that allocate: a restart for the character set, a title, a base, implied
    // table parts, references, a form, a select, a script and a namespace.
    const std::string html = "<meta http-equiv=content-type content='text/html; charset=utf-8'>"
                             "<title>T</title><base href=http://x/><table><tr>x<td><p align=left>&amp;a&nbsp;"
                             "<form><select><option>o</select></form><script>s()</script></table>"
                             "<b xmlns:a='urn:a' a:title=t>n</b>";
    // The function below sets up and takes down an outline of its own on each try, so the
    // fixture's outline goes first. A new one is made at the end, for TearDown to take down.
    TPageOutline_Teardown(&fOutline);
    Tova2FailEachAllocation(
        [&] {
            // A try that got far enough left UTF-8 here. Putting the first set back makes each try
            // go through the restart again.
            fDoc.fCharSet = TOVA_CHARSET_ISO_8859_1;
            if (!TPageOutline_Setup(&fOutline, nullptr))
                return false;
            const int32_t r = Feed(html, 7);
            TTextHTMLParser_Reset(&fParser);
            TBrowserPane_ClearTitle(&fPane);
            // Goes through pointers to the fields so that the cleared handle lands in the document
            // itself; otherwise the next try would start with a base that is already freed.
            for (TString* s : {&fDoc.fBaseURL, &fDoc.fBaseTarget})
                if (*s) {
                    tova2::tova_std_vhandle_free(*s);
                    *s = tova_vhandle_nil;
                }
            TPageOutline_Teardown(&fOutline);
            fOutline = TPageOutline{};
            content_bytes_test::Drop(fContent);
            // True only for a parse that reached its end. A failed allocation must show up as
            // another result, after the same cleaning up.
            return r == TOVA_HTML_CONTINUE_DONE;
        },
        [] {},
        // A block that cannot shrink keeps its text: the parse goes on.
        [] {});
    ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
}

// Add returns the new attribute's index, or -1 when the name is there already. Letter case does
// not count, so src is refused after SRC. With a null name, the length argument carries a token
// ID.
TEST_F(HTMLParserTest, CollectorKeepsTheFirstOfEachKnownName)
{
    TAttrCollector attrs;
    TXXMLSchemaEntry html;
    TXXMLSchema_InitHTMLEntry(&html);
    TAttrCollector_Init(&attrs, nullptr, &html, nullptr);
    EXPECT_EQ(TAttrCollector_Add(&attrs, "SRC", 3, "a", 1), 0);
    EXPECT_EQ(TAttrCollector_Add(&attrs, "src", 3, "b", 1), -1);
    EXPECT_EQ(TAttrCollector_Add(&attrs, "x-own", 5, "c", 1), 1);
    EXPECT_EQ(TAttrCollector_Add(&attrs, nullptr, TOVA_TOKEN_HTAT_width, nullptr, 0), 2);
    const char* value = nullptr;
    int32_t length = 0;
    // With a name, fToken is the length of the name; without one, it is the token to look for.
    struct Lookup {
        const char* fName;
        int32_t fToken;
        int32_t fIndex;
        const char* fValue;
    };
    // The two ways of looking fail with different numbers: -2 for a name that is not there, -1 for
    // a token, even one as far out as 5000.
    const Lookup lookups[] = {
        {"src", 3, 0, "a"},
        {"x-own", 5, 1, "c"},
        {"alt", 3, -2, nullptr},
        {nullptr, TOVA_TOKEN_HTAT_src, 0, "a"},
        {nullptr, TOVA_TOKEN_HTAT_href, -1, nullptr},
        {nullptr, 5000, -1, nullptr},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.fName ? l.fName : std::to_string(l.fToken));
        value = nullptr;
        EXPECT_EQ(TAttrCollector_Find(&attrs, l.fName, l.fToken, &value, &length), l.fIndex);
        if (l.fValue) {
            EXPECT_EQ(std::string(value, size_t(length)), l.fValue);
        }
    }
    // An attribute without a value is still found, at its index 2, but gives a null pointer.
    EXPECT_EQ(TAttrCollector_Find(&attrs, nullptr, TOVA_TOKEN_HTAT_width, &value, &length), 2);
    EXPECT_EQ(value, nullptr);
    TAttrCollector_RemoveAt(&attrs, 0);
    EXPECT_EQ(TAttrCollector_Find(&attrs, nullptr, TOVA_TOKEN_HTAT_src, &value, &length), -1);
    // Removing the first entry frees the name for another Add but not its index: the new src gets
    // 3, not 0.
    EXPECT_EQ(TAttrCollector_Add(&attrs, "src", 3, "d", 1), 3);
    TAttrCollector_Clear(&attrs, tova_false);
}

TEST_F(HTMLParserTest, MediaWrapperShowsAnImageAsAPage)
{
    // Replaces the class that SetUp prepared, so the test goes through the class's own begin,
    // resume and reset functions.
    MediaWrapperParser_SetupClass(&fClass);
    fClass.fWrapperWord = 1;
    TContent* image = TContent_New();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(FillContent(image, nullptr, 0, TOVA_MIME_IMAGE_PNG, tova_false, "http://x/a.png", tova_false));
    ASSERT_TRUE(fClass.fBegin(&fParser, &fClass, &fDoc, image, tova_false));
    // The page needs only the image's address, so the wrapper aborts the content as soon as it
    // begins. The content has no bytes, and the img is still made.
    EXPECT_TRUE(TContent_IsAbort(image));
    int32_t result = TOVA_HTML_CONTINUE_MORE;
    for (int32_t i = 0; i < 10 && result == TOVA_HTML_CONTINUE_MORE; ++i)
        result = fClass.fResume(&fParser);
    EXPECT_EQ(result, TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Tree(), "html(head,body(img))");
    EXPECT_EQ(Attr("img", "src"), "http://x/a.png");
    // The same parser is used again below, so it is reset and the outline emptied first.
    fClass.fReset(&fParser);

    // With this setting on, the content of an object is not aborted, unlike the image's above.
    fPane.fLoadObjects = tova_true;
    ASSERT_TRUE(TPageOutline_Restart(&fOutline));
    TContent* object = TContent_New();
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(FillContent(object, nullptr, 0, MIMEInfo_BuiltinByName("audio/midi", 10), tova_false, "m.mld",
                            tova_false));
    ASSERT_TRUE(fClass.fBegin(&fParser, &fClass, &fDoc, object, tova_false));
    EXPECT_FALSE(TContent_IsAbort(object));
    EXPECT_EQ(fClass.fResume(&fParser), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Attr("object", "data"), "m.mld");
    fClass.fReset(&fParser);
    // The test owns both contents and releases them after the parser's last reset.
    TContent_Release(image);
    TContent_Release(object);
}

TEST_F(HTMLParserTest, TheOldestBuildsWrapperKeepsAContentItDoesNotLoad)
{
    TKernelGeneration oldest{};
    oldest.fParserKeepsContent = true;
    // In place before the wrapper's class is set up and the parse begun. It is a local, so it
    // lasts to the end of the test.
    TKernelGenerationStandIn as_oldest(oldest);
    MediaWrapperParser_SetupClass(&fClass);
    fClass.fWrapperWord = 1;
    TContent* image = TContent_New();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(FillContent(image, nullptr, 0, TOVA_MIME_IMAGE_PNG, tova_false, "http://x/a.png", tova_false));
    ASSERT_TRUE(fClass.fBegin(&fParser, &fClass, &fDoc, image, tova_false));
    // The same image that is aborted in the test above is left alone under this generation.
    EXPECT_FALSE(TContent_IsAbort(image));
    fClass.fReset(&fParser);
    TContent_Release(image);
}

TEST_F(HTMLParserTest, StepGivesTheLoopBackAfterItsTime)
{
    // Each read of the clock moves it 10 ms on: a 15 ms step reads two tokens.
    TovaTestClock::Set(10);
    fDoc.fLoopTime = 15;
    const std::string html = "<b>x</b>y<i>z</i>";
    Begin(html);
    int32_t length = int32_t(html.size());
    EXPECT_EQ(TTextHTMLParser_Continue(&fParser, html.data(), &length, tova_true), TOVA_HTML_CONTINUE_MORE);
    // The two tokens are <b> with 3 bytes and x with 1, so 4 bytes are used. The rest follows in
    // later steps, and the tree comes out as if there were no limit.
    EXPECT_EQ(length, 4);
    EXPECT_EQ(Resume(), TOVA_HTML_CONTINUE_DONE);
    // The clock is set through a static function, so the setting would otherwise last beyond this
    // test.
    TovaTestClock::Set(0);
    EXPECT_EQ(Tree(), "html(head,body(b('x'),'y',i('z')))");
}

TEST_F(HTMLParserTest, DerivedClassReplacesTokenHandlers)
{
    // The handlers are plain function pointers and cannot capture, so the counts are static and
    // set to zero on each run.
    static int32_t doctypes;
    static int32_t comments;
    doctypes = comments = 0;
    // The table is indexed by the token's kind plus one. The handler counts and returns 0, which
    // lets the parse go on to the x.
    fClass.fHandlers[TOVA_XXML_TOKEN_DOCTYPE + 1] = [](TTextHTMLParser*, const TXXMLToken*) { return ++doctypes, 0; };
    fClass.fHandlers[TOVA_XXML_TOKEN_COMMENT + 1] = [](TTextHTMLParser*, const TXXMLToken*) { return ++comments, 0; };
    EXPECT_EQ(Feed("<!DOCTYPE html><!-- c -->x", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(doctypes, 1);
    EXPECT_EQ(comments, 1);
    EXPECT_EQ(Tree(), "html(head,body('x'))");
}

TEST_F(HTMLParserTest, MakeElementKnowsOnlyHTMLNames)
{
    ASSERT_TRUE(TTextHTMLParser_Begin(&fParser, &fClass, &fDoc, nullptr, tova_false));
    // Begun without a content, the parser has nothing to read and returns 0, but it is ready to
    // make elements.
    EXPECT_EQ(TTextHTMLParser_Resume(&fParser), 0);
    tova_pix item = tova_pix_nil;
    EXPECT_EQ(TTextHTMLParser_MakeElement(&fParser, "nosuch", 6, 0, &item), TOVA_E_INVAL);
    EXPECT_EQ(TTextHTMLParser_MakeElement(&fParser, nullptr, 0, 0, &item), TOVA_E_INVAL);
    // Names are matched without regard to case: TD gives the td element.
    EXPECT_EQ(TTextHTMLParser_MakeElement(&fParser, "TD", 2, 0, &item), TOVA_E_OK);
    EXPECT_EQ(TOutlineItem_GetHTMLElementInfo(&fOutline, item)->fToken.fID, TOVA_TOKEN_HTEL_td);
}

}  // namespace
}  // namespace tova2
