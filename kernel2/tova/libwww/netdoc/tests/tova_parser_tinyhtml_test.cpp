#include "tova/libwww/netdoc/tova_parser_tinyhtml.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tova/libwww/browser/tests/content_bytes_test_support.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/netdoc/tests/outline_dump_support.h"

namespace tova2 {
namespace {

class TinyHTMLParserTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
        fPane.fShowFrames = fPane.fShowTables = fPane.fShowIFrames = fPane.fShowEmbeds = tova_true;
        fDoc.fOutline = &fOutline;
        fDoc.fPane = &fPane;
        fDoc.fDepot = &fHost.fPageDepot;
        fDoc.fCharSet = TOVA_CHARSET_ISO_8859_1;
        fDoc.fForcedCharSet = -1;
        fDoc.fSchemas = &fRegistry;
        TXXMLSchema_Init(&fRegistry);
        TXXMLSchemaEntry tiny;
        TinyHTMLDictionary_Initialize(&tiny);
        ASSERT_TRUE(TXXMLSchema_AddName(&fRegistry, &tiny));
        fBrowser = std::make_unique<TBrowser>();
        std::memset(static_cast<void*>(fBrowser.get()), 0, sizeof(TBrowser));
        ASSERT_TRUE(TTree_Init(&fSchemeTree));
        ASSERT_TRUE(URLSchemeInfo_Init(&fBrowser->fSchemes, &fSchemeTree));
        fPaneClass.fBrowser = fBrowser.get();
        // The page's requests are made over the browser's hub, of which they read the schemes.
        fBrowser->fContentHub.fSchemes = &fBrowser->fSchemes;
        fPaneClass.fOpenerContext = &fBrowser->fContentHub;
        fPaneClass.fPrepareRequest = [](TBrowserPane*, TContentRequest*) {};
        fHost.fClass = &fPaneClass;
        // Without a window the pane's settings stand for the window's.
        fWindow.fSettings.fImageLoadBound = -1;
        fHost.fSettings.fImageLoadBound = -1;
        fHost.fBrowsingMode = 1;
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        TPageDepot_Bind(&fHost.fPageDepot, &fDepotClass, &fHost);
        ASSERT_TRUE(TPageDepot_Setup(&fHost.fPageDepot, tova_false));
        TinyHTMLParser_Initialize(&fClass);
        fURL = FixedString_NewCS("http://h/d/page.html");
        fContent = TBrowserContent_NewForURL(nullptr, fURL, 0, 0);
        ASSERT_NE(fContent, nullptr);
    }
    void TearDown() override
    {
        if (fParser.fBase.fClass)
            TTinyHTMLParser_Reset(&fParser.fBase);
        TContent_Release(fContent);
        TFixedString_Delete(fURL);
        TBrowserPane_ClearTitle(&fPane);
        for (TString s : {fDoc.fPageURL, fDoc.fBaseURL, fDoc.fBaseTarget})
            if (s)
                tova2::tova_std_vhandle_free(s);
        TPageOutline_Teardown(&fOutline);
        TPageDepot_Tidy(&fHost.fPageDepot, tova_false);
        TPageDepotClass_Finalize(&fDepotClass);
        TinyHTMLParser_Finalize(&fClass);
        URLSchemeInfo_Finalize(&fBrowser->fSchemes);
        TSpecArray_Release(&fSchemeTree.fBag.fNode);
        Tova2MemoryTest::TearDown();
    }

    bool Begin(const std::string& html, tova_bool done = tova_true)
    {
        fText = html;
        if (!content_bytes_test::Receive(fContent, fText)) return false;
        fContent->fSpec->fCore->fMIMEType = 0;
        TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, done);
        return TTinyHTMLParser_Begin(&fParser.fBase, &fClass.fBase, &fDoc, fContent, tova_false) != 0;
    }

    // Feeds the content `chunk` bytes at a time until the parse ends.
    int32_t Feed(const std::string& html, size_t chunk)
    {
        if (!Begin(html, tova_false))
            return -1;
        size_t consumed = 0;
        size_t arrived = 0;
        for (int32_t call = 0; call < 100000; ++call) {
            arrived = std::min(html.size(), std::max(arrived, consumed) + chunk);
            if (!content_bytes_test::Receive(fContent, html.data(), int32_t(arrived))) return -1;
            const tova_bool end = arrived == html.size();
            TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, end);
            int32_t length = int32_t(arrived - consumed);
            const int32_t r = TTinyHTMLParser_Continue(&fParser, html.data() + consumed, &length, end);
            consumed += size_t(length);
            fOutline.fConsumed = int32_t(consumed);
            if (r != TOVA_HTML_CONTINUE_MORE)
                return r;
        }
        return -1;
    }

    std::string Tree() { return DumpOutline(&fOutline, fOutline.fTree.fRootPix); }
    std::string Attr(const char* element, const char* name)
    {
        tova_pix found = tova_pix_nil;
        const TElementInfo* info = HTMLElementInfo_Find(element, int32_t(strlen(element)));
        if (!TPageOutline_FindElementNamed(&fOutline, fOutline.fTree.fRootPix, nullptr, 0, info->fToken.fID,
                                           cTova_LangHTML, &found, tova_false))
            return "<no element>";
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
    // The depot's inclusions as "type:url".
    std::vector<std::string> Loads()
    {
        std::vector<std::string> out;
        TPageDepot* depot = &fHost.fPageDepot;
        for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
             pix = TTree_Next(&depot->fTree, pix)) {
            TPageInclusion incl{};
            if (!TPageDepot_ReadInclusion(depot, pix, &incl))
                continue;
            const TURLStringText url_text(incl.fURL);
            const std::string url(url_text.Text(), size_t(url_text.Length()));
            out.push_back(std::to_string(incl.fRequestedType) + ":" + url);
        }
        return out;
    }

    TPageOutline fOutline{};
    THTMLPane fPane{};
    TNetworkDocument fDoc{};
    TXXMLSchema fRegistry{};
    TPageDepotClass fDepotClass{};
    std::unique_ptr<TBrowser> fBrowser;
    TTree fSchemeTree{};
    TBrowserPaneClass fPaneClass{};
    TBrowserWindow fWindow{};
    TBrowserPane fHost{};
    TTinyHTMLParserClass fClass{};
    TTinyHTMLParser fParser{};
    TFixedString fURL{};
    TContent* fContent = nullptr;
    std::string fText;
};

struct TreeCase {
    const char* fName;
    int32_t fMode;
    uint32_t fFlagA;  // the pane's first settings word
    const char* fHTML;
    const char* fTree;
};

const TreeCase kTreeCases[] = {
    {"row of two cells", 1, 0, "<table><tr><td>a</td><td>b</td></tr></table>",
     "html(head,body(div(span('a'),span('b'))))"},
    {"header cells are spans too", 2, 0, "<tr><th>h</th></tr>", "html(head,body(div(span('h'))))"},
    {"without tables the cells' texts stay in place", 1, TOVA_SETTINGS_NO_TABLES,
     "<div><table><tr><td>a</td><td>b</td></tr></table></div>", "html(head,body(div('a','b')))"},
    {"unclosed cells nest", 1, 0, "<tr><td>a<td>b</tr>c", "html(head,body(div(span('a',span('b'))),'c'))"},
    {"left-out tags keep their text", 3, 0, "<span>x</span><strong>y</strong><pre>z</pre>",
     "html(head,body('x','y','z'))"},
    {"left-out tags in mode 1", 1, 0, "<p><em>x</em> <u>y</u></p>", "html(head,body(p('x',' ','y')))"},
    {"bad nesting closes at the end tag", 1, 0, "<b><i>x</b>y</i>", "html(head,body(b(i('x')),'y'))"},
    {"unclosed elements end with the document", 1, 0, "<div><b>x", "html(head,body(div(b('x'))))"},
    {"short alt text", 1, 0, "<p>x<img alt=Logo src=l.gif></p>", "html(head,body(p('x',' Logo ')))"},
    {"alt text of 26 bytes stays whole", 1, 0, "<p>x<img alt='abcdefghijklmnopqrstuvwxyz'></p>",
     "html(head,body(p('x',' abcdefghijklmnopqrstuvwxyz ')))"},
    {"long alt text is cut", 1, 0, "<p>x<img alt='abcdefghijklmnopqrstuvwxyz0123'></p>",
     "html(head,body(p('x',' abcdefghijklmnopqrstuvwxyz... ')))"},
    {"space after a block start is dropped as for any text", 1, 0, "<p><img alt=Logo></p>",
     "html(head,body(p('Logo ')))"},
    {"image in a link shows its file name", 2, 0, "<a href=x><img src='/p/photo.large.gif'></a>",
     "html(head,body(a('[photo.large]')))"},
    {"file name without extension is empty", 1, 0, "<a href=x><image src='/p/photo'></a>",
     "html(head,body(a('[]')))"},
    {"image outside a link is a space", 2, 0, "<p>a<img src='/p/photo.large.gif'>b</p>",
     "html(head,body(p('a',' ','b')))"},
    {"mode 3 keeps images", 3, 0, "<p><img alt=Logo></p>", "html(head,body(p(img)))"},
    {"mode 3 still makes rows divs", 3, 0, "<tr><td>a</td></tr>", "html(head,body(div(span('a'))))"},
    {"script text stays raw", 1, 0, "<script>if (a</span>) x</script>",
     "html(head(script('if (a</span>) x')),body)"},
    {"frame set documents get no image text", 1, 0, "<frameset><frame src=a><img alt=x></frameset>",
     "html(head,frameset(frame))"},
};

class TinyHTMLTreeTest : public TinyHTMLParserTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TinyHTMLTreeTest, BuildsTheCompactTree)
{
    const TreeCase& c = GetParam();
    fHost.fBrowsingMode = c.fMode;
    fHost.fSettings.fFlagA = c.fFlagA;
    ASSERT_EQ(Feed(c.fHTML, 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Tree(), c.fTree);
}

TEST_P(TinyHTMLTreeTest, GivesTheSameTreeFedAByteAtATime)
{
    const TreeCase& c = GetParam();
    fHost.fBrowsingMode = c.fMode;
    fHost.fSettings.fFlagA = c.fFlagA;
    ASSERT_EQ(Feed(c.fHTML, 1), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Tree(), c.fTree);
}

INSTANTIATE_TEST_SUITE_P(Cases, TinyHTMLTreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& param) {
                             std::string name;
                             for (const char* p = param.param.fName; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(TinyHTMLParserTest, ImageButtonBecomesSubmitWithItsAltText)
{
    ASSERT_EQ(Feed("<form><input type=IMAGE alt=Go value=x src=b.gif></form>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Attr("input", "type"), "submit");
    EXPECT_EQ(Attr("input", "value"), "Go");
}

TEST_F(TinyHTMLParserTest, ImageButtonStaysInMode3AndOtherInputsAlways)
{
    fHost.fBrowsingMode = 3;
    ASSERT_EQ(Feed("<input type=image alt=Go>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Attr("input", "type"), "image");
    fHost.fBrowsingMode = 1;
    TTinyHTMLParser_Reset(&fParser.fBase);
    ASSERT_TRUE(TPageOutline_Restart(&fOutline));
    ASSERT_EQ(Feed("<input type=text alt=Go value=v>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Attr("input", "value"), "v");
}

TEST_F(TinyHTMLParserTest, KeepsOnlyTheCompactAttributes)
{
    ASSERT_EQ(Feed("<div id=a style='color:red' class=c align=left>x</div>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Attr("div", "id"), "a");
    EXPECT_EQ(Attr("div", "style"), "<none>");
    EXPECT_EQ(Attr("div", "class"), "<none>");
    EXPECT_EQ(Attr("div", "align"), "<none>");
}

TEST_F(TinyHTMLParserTest, DictionaryFiltersTheHTMLTables)
{
    EXPECT_NE(TinyHTMLDictionary_ElementLookup("TD", 2), nullptr);
    EXPECT_NE(TinyHTMLDictionary_ElementLookup("_x_caption", 10), nullptr);
    EXPECT_EQ(TinyHTMLDictionary_ElementLookup("table", 5), nullptr);
    EXPECT_EQ(TinyHTMLDictionary_ElementLookup("_x_tr", 5), nullptr);
    EXPECT_NE(TinyHTMLDictionary_AttrLookup(nullptr, -1, "accept-charset", 14), nullptr);
    EXPECT_EQ(TinyHTMLDictionary_AttrLookup(nullptr, -1, "class", 5), nullptr);
    EXPECT_EQ(TTinyHTMLParser_Dictionary(&fRegistry)->fLanguage, &cTova_LangTinyHTML);
    TovaExpectAsserts asserts;
    TXXMLSchema empty;
    TXXMLSchema_Init(&empty);
    EXPECT_EQ(TTinyHTMLParser_Dictionary(&empty), nullptr);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(TinyHTMLParserTest, ImageTextCutsAtWholeCharacters)
{
    char out[64];
    // 25 ASCII bytes, then a two-byte character that would end past the limit.
    const std::string alt = std::string(25, 'a') + "\x82\xa0" + "b";
    const int32_t n = TTinyHTMLParser_ImageText(alt.data(), int32_t(alt.size()), nullptr, 0, tova_false, 26,
                                                TOVA_CHARSET_SHIFT_JIS, out);
    EXPECT_EQ(std::string(out, size_t(n)), " " + std::string(25, 'a') + "... ");
}

TEST_F(TinyHTMLParserTest, OtherModesFailToBegin)
{
    TovaExpectAsserts asserts;
    fHost.fBrowsingMode = 0;
    EXPECT_FALSE(Begin("<p>x"));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(TinyHTMLParserTest, Mode2LoadsWhatTheScannerFinds)
{
    fHost.fBrowsingMode = 2;
    ASSERT_EQ(Feed("<html><head>"
                   "<base href='http://a/x/'><base href='http://b/'>"
                   "<link rel='alternate stylesheet' href=alt.css>"
                   "<link rel=stylesheet media=bogus href=bogus.css>"
                   "<link rel=stylesheet type=text/plain href=plain.css>"
                   "<link rel='StyleSheet' href=s.css>"
                   "<script src=s.js type=text/javascript></script>"
                   "<script src=v.vbs language=vbscript></script>"
                   "</head><body><img src=i.gif><input type=image src=b.gif><input type=text src=t.gif>"
                   "<object type=image/png data=o.png></object><object type=text/html data=o.html></object>"
                   "</body></html>",
                   1 << 20),
              TOVA_HTML_CONTINUE_DONE);
    const std::vector<std::string> expected = {"2:http://a/x/s.css", "3:http://a/x/s.js", "0:http://a/x/i.gif",
                                               "0:http://a/x/b.gif", "0:http://a/x/o.png"};
    EXPECT_EQ(Loads(), expected);
}

TEST_F(TinyHTMLParserTest, WindowSettingsDropKinds)
{
    fHost.fBrowsingMode = 2;
    fHost.fWindow = &fWindow;
    fWindow.fSettings.fFlagB = 0x20 | 0x400;
    fWindow.fSettings.fImageLoadBound = 40;
    ASSERT_EQ(Feed("<link rel=stylesheet href=s.css><img src=i.gif><input type=image src=b.gif>", 1 << 20),
              TOVA_HTML_CONTINUE_DONE);
    EXPECT_TRUE(Loads().empty());
}

TEST_F(TinyHTMLParserTest, Modes1And3LoadNothingAhead)
{
    for (int32_t mode : {1, 3}) {
        fHost.fBrowsingMode = mode;
            ASSERT_EQ(Feed("<link rel=stylesheet href=s.css><img src=i.gif>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
        EXPECT_TRUE(Loads().empty()) << mode;
        TTinyHTMLParser_Reset(&fParser.fBase);
        ASSERT_TRUE(TPageOutline_Restart(&fOutline));
    }
}

TEST_F(TinyHTMLParserTest, ScannerReadsAheadOfTheParser)
{
    fHost.fBrowsingMode = 2;
    const std::string html = "<p>text<img src=i.gif>";
    ASSERT_TRUE(Begin(html));
    // The parser has read nothing yet; the scanner has read the whole content.
    int32_t length = 0;
    EXPECT_EQ(TTinyHTMLParser_Continue(&fParser, html.data(), &length, tova_false), TOVA_HTML_CONTINUE_MORE);
    EXPECT_EQ(Loads().size(), 1u);
    EXPECT_EQ(fParser.fScanner.fDone, TOVA_SUBRES_DONE_FINISHED);
    EXPECT_EQ(TSubResourceScanner_Step(&fParser.fScanner), 1);
}

// A scanner whose procedure fails stops; the page is parsed all the same.
TEST_F(TinyHTMLParserTest, AFailedScanLeavesTheParse)
{
    fHost.fBrowsingMode = 2;
    ASSERT_TRUE(Begin("<p>x<img src=i.gif>y"));
    fParser.fScanner.fProc = [](TSubResourceScanner*, TFixedString, const TElementInfo*, int32_t, int32_t) {
        return int32_t(TOVA_E_INVAL);
    };
    EXPECT_EQ(TSubResourceScanner_Step(&fParser.fScanner), 3);
    EXPECT_EQ(fParser.fScanner.fDone, TOVA_SUBRES_DONE_FAILED);
    EXPECT_EQ(TSubResourceScanner_Step(&fParser.fScanner), 3);
    int32_t length = int32_t(fText.size());
    EXPECT_EQ(TTinyHTMLParser_Continue(&fParser, fText.data(), &length, tova_true), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Tree(), "html(head,body(p('x',' ','y')))");
}

TEST_F(TinyHTMLParserTest, XHTMLEmptyTagsEndAtOnce)
{
    fClass.fBase.fClassFlags = TOVA_HTML_CLASS_XHTML;
    TContent_StoreContentType(fContent, TOVA_MIME_XHTML, tova_true);
    ASSERT_EQ(Feed("<p>a<b/>c<td/>d</p>", 1 << 20), TOVA_HTML_CONTINUE_DONE);
    EXPECT_EQ(Tree(), "html(head,body(p('a',b,'c',span,'d')))");
}

TEST_F(TinyHTMLParserTest, FinishedParseWaitsForTheScanner)
{
    fHost.fBrowsingMode = 2;
    const std::string html = "<p>x<img src=i.gif>";
    ASSERT_TRUE(Begin(html, tova_false));
    int32_t length = int32_t(html.size());
    // The content is marked complete only after the parser was fed it all:
    // the scanner saw it unfinished and is still at work.
    fParser.fScanner.fKinds = TOVA_SUBRES_KIND_ALL;
    EXPECT_EQ(TTinyHTMLParser_Continue(&fParser, html.data(), &length, tova_true), TOVA_HTML_CONTINUE_MORE);
    EXPECT_TRUE(fParser.fParsed);
    TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, tova_true);
    length = 0;
    EXPECT_EQ(TTinyHTMLParser_Continue(&fParser, html.data() + html.size(), &length, tova_true),
              TOVA_HTML_CONTINUE_DONE);
}

TEST_F(TinyHTMLParserTest, OutOfMemoryLeavesNothingBehind)
{
    fHost.fBrowsingMode = 2;
    const std::string html =
        "<base href='http://a/'><link rel=stylesheet href=s.css><script src=s.js></script>"
        "<table><tr><td><a href=x><img src=p.q.gif></a><img alt=Alt></td></tr></table><input type=image alt=Go>";
    // The outline and the depot are made and taken down inside each run.
    TPageOutline_Teardown(&fOutline);
    TPageDepot_Tidy(&fHost.fPageDepot, tova_false);
    Tova2FailEachAllocation(
        [&] {
            bool ok = TPageOutline_Setup(&fOutline, nullptr) != 0;
            const bool depot = ok && TPageDepot_Setup(&fHost.fPageDepot, tova_false) != 0;
            ok = depot && Feed(html, 7) == TOVA_HTML_CONTINUE_DONE;
            if (fParser.fBase.fClass)
                TTinyHTMLParser_Reset(&fParser.fBase);
            TPageDepot_Tidy(&fHost.fPageDepot, tova_false);
            TPageOutline_Teardown(&fOutline);
            // The content's bytes go too: each run writes them afresh.
            content_bytes_test::Drop(fContent);
            return ok;
        },
        [&] {}, [] {});
    ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
    ASSERT_TRUE(TPageDepot_Setup(&fHost.fPageDepot, tova_false));
}

}  // namespace
}  // namespace tova2
