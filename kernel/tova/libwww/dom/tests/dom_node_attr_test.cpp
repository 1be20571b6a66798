// What scripts read of nodes and documents: names in the document's own
// case, tree links that stop at the document, its dates and its cookie.
#include <regex>

#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/http/tova_publicdomain.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_hooks.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

class DOMNodeAttrTest : public DOMScriptPageTest {
protected:
    // A page with a script of its own, an inline frame of its site and an
    // empty object, shown with its frame's page.
    static PageServer::Pages FramedPages()
    {
        return {{"/top.html", "<html><body><script>var n = 1;</script><p id=p>t</p>"
                              "<iframe id=f src=in.html></iframe><object id=o></object></body></html>"},
                {"/in.html", "<html><body><b id=b>in</b></body></html>"}};
    }
};

TEST_F(DOMNodeAttrTest, NamesTypesAndLinksOfAnHTMLPage)
{
    Open("http://a.example/t.html", "<form id=f><input id=i></form><p id=p>t<!--c--></p><form id=e></form>");
    Run("var p = document.getElementById('p'), f = document.getElementById('f');"
        "var html = document.documentElement;");
    const ScriptRow rows[] = {
        {"p.nodeName + p.tagName + p.localName + ',' + p.nodeType", "PPP,1"},
        {"p.firstChild.nodeName + p.lastChild.nodeName + document.nodeName + p.getAttributeNode('id').nodeName",
         "#text#comment#documentid"},
        {"p.firstChild.nodeType + ',' + p.lastChild.nodeType + ',' + document.nodeType", "3,8,9"},
        {"document.createDocumentFragment().nodeName", "#document-fragment"},
        {"html.tagName + ',' + (html.parentNode === document) + ',' + document.parentNode", "HTML,true,null"},
        {"(p.ownerDocument === document) + ',' + document.ownerDocument", "true,null"},
        // An attribute is of the document that made it, on an element or not.
        {"var x = document.createAttribute('x'); var o = [x.ownerDocument === document];"
         " p.setAttributeNode(x); o.push(x.ownerDocument === document); p.removeAttributeNode(x);"
         " o.push(x.ownerDocument === document, p.getAttributeNode('id').ownerDocument === document); o.join()",
         "true,true,true,true"},
        {"(p.firstChild.nextSibling === p.lastChild) + ',' + (p.lastChild.previousSibling === p.firstChild) + ','"
         " + p.firstChild.previousSibling + ',' + p.lastChild.nextSibling",
         "true,true,null,null"},
        // The form's hidden end marker is nobody's sibling or child.
        {"f.lastChild.nodeName + ',' + f.lastChild.nextSibling + ',' + f.firstChild.nextSibling", "INPUT,null,null"},
        {"f.childNodes.length + ',' + f.children.length + ',' + f.childNodes[1]", "1,1,undefined"},
        {"var e = document.getElementById('e'); e.hasChildNodes() + ',' + e.firstChild + ',' + e.childNodes.length",
         "false,null,0"},
        {"var a = p.getAttributeNode('id'); a.parentNode + ',' + a.firstChild + ',' + (a.ownerElement === p)",
         "null,null,true"},
        // An attribute holds its value, not child nodes; a text holds no attributes.
        {"a.childNodes + ',' + document.createAttribute('x').childNodes + ',' + p.firstChild.attributes",
         "null,null,null"},
        {"var r = p.parentNode.removeChild(p); r.parentNode", "null"},
        {"p.namespaceURI + ',' + p.prefix + ',' + document.compatMode", "null,null,BackCompat"},
        {"typeof document.publicId + ',' + document.characterSet", "undefined,Shift_JIS"},
        {"document.URL + ',' + document.domain", "http://a.example/t.html,a.example"},
        {"var o = document.createElement('object'); o.archive = 'a.jar'; o.archive + ',' + o.getAttribute('archive')"
         " + ',' + typeof p.archive",
         "a.jar,a.jar,undefined"},
        {"var s = document.createElement('script'); s.event = 'x'; '[' + s.event + ']'", "[]"},
        {"var e = document.createElement('em'); e.textContent = 'a<b'; e.textContent + e.childNodes.length", "a<b1"},
        {"e.firstChild.textContent + ',' + e.firstChild.nodeValue + ',' + e.nodeValue", "a<b,a<b,null"},
        // The text of the whole subtree, without its comments.
        {"var w = document.createElement('div'); w.appendChild(document.createTextNode('1'));"
         " var i = document.createElement('i'); i.appendChild(document.createTextNode('<2>')); w.appendChild(i);"
         " w.appendChild(document.createComment('c')); w.appendChild(document.createTextNode('3')); w.textContent",
         "1<2>3"},
        {"new DOMParser().parseFromString('<r>a<![CDATA[<b>]]><k>c<!--d--></k></r>', 'text/xml')"
         ".documentElement.textContent",
         "a<b>c"},
    };
    ExpectScripts(rows);
}

// A domain the page may not take is an error the script can catch, and
// the domain stays as it was.
TEST_F(DOMNodeAttrTest, ARefusedDomainThrowsAndLeavesTheDomain)
{
    ASSERT_EQ(TBrowser_AddDomainName(&fBrowser, "example", 7, TOVA_PUBLICDOMAIN_TOPLEVEL), 0);
    Open("http://www.a.example/t.html");
    const ScriptRow rows[] = {
        {"try { document.domain = 'b.example'; 'let in' } catch (e) { e.name } ", "Error"},
        {"try { document.domain = 'example'; 'let in' } catch (e) { e.name } ", "Error"},
        {"document.domain", "www.a.example"},
        {"document.domain = 'a.example'; document.domain", "a.example"},
    };
    ExpectScripts(rows);
}

TEST_F(DOMNodeAttrTest, TheBodyTheFocusAndAFramesDocument)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server(FramedPages());
    ShowWithFrame(server);
    if (HasFatalFailure())
        return;
    Run("var f = document.getElementById('f'), cd = f.contentDocument;");
    const ScriptRow rows[] = {
        {"document.body.nodeName + ',' + (document.body.parentNode === document.documentElement)", "BODY,true"},
        // Not written.
        {"document.body = null; document.body.nodeName", "BODY"},
        {"typeof document.doctype + ',' + document.getElementById('p').contentDocument", "undefined,undefined"},
        {"document.getElementById('o').contentDocument", "null"},
        // A page without scripts of its own is reached through its frame.
        {"String(cd) + ',' + cd.getElementById('b').firstChild.data + ',' + (cd === f.contentDocument)",
         "[object HTMLDocument],in,true"},
        {"cd.documentElement.parentNode === cd", "true"},
        // With no focused target the body stands for the focus.
        {"document.activeElement.nodeName + ',' + cd.activeElement.nodeName", "BODY,BODY"},
        {"var x = document.implementation.createDocument(null, 'r', null); x.activeElement.nodeName", "r"},
    };
    ExpectScripts(rows);
    // The focus inside the frame: its element is the page's active one.
    fWindow->fFocusedPane = fRoot->fFirstChild;
    EXPECT_EQ(Run("document.activeElement === f"), "true");
    fWindow->fFocusedPane = nullptr;
    // Once the frame's window is closed its nodes answer as nodes of no
    // window to the methods scripts still hold.
    Run("var kb = cd.getElementById('b'), g = kb.getElementsByTagName, h = kb.hasChildNodes,"
        " ga = kb.getAttribute, gi = cd.getElementById, gn = kb.getElementsByTagNameNS;");
    TDOMBindClass_ClosePaneWindows(fScripts->fDOMBind->fClass, fRoot->fFirstChild, tova_false);
    EXPECT_EQ(Run("g.call(kb, 'i') + ',' + h.call(kb) + ',' + ga.call(kb, 'id') + ',' + gi.call(kb, 'b') + ','"
                  " + gn.call(kb, '*', 'i')"),
              "undefined,false,null,null,undefined");
    EXPECT_EQ(Run("try { document.createTextNode.call(kb, 'x') } catch (e) { e.name }"), "TypeError");
}

// The stream methods work on the document they are called on: the page
// that holds a frame opens, writes and closes the frame's document, and its
// own stays as it was. document.open() opens as HTML unless the browser's
// script option lets it take the type it is given.
TEST_F(DOMNodeAttrTest, AFramesDocumentIsWrittenByThePageThatHoldsTheFrame)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server(FramedPages());
    ShowWithFrame(server);
    if (HasFatalFailure())
        return;
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    auto frame_doc = [&] { return frame->fParts ? frame->fParts->fNetDocs.fCurrent : nullptr; };
    ASSERT_NE(frame_doc(), nullptr);

    fBrowser.fScriptOptions = 0x4;
    EXPECT_EQ(Run("var cd = document.getElementById('f').contentDocument; cd.open('text/plain') + ',' + 'on'"),
              "undefined,on");
    EXPECT_EQ(frame_doc()->fWriteMIMEType,
              MIMEInfo_IDFindByX(&fBrowser.fMIMEInfo, "text/plain", 10, TOVA_MIMEFIND_NAME));
    fBrowser.fScriptOptions = 0;
    EXPECT_EQ(Run("cd.open('text/plain')"), "undefined");
    EXPECT_EQ(frame_doc()->fWriteMIMEType, int32_t(TOVA_MIMEID_TEXT_HTML));

    Run("cd.write('<i id=w>written</i>'); cd.close();");
    for (int i = 0; i < 50; ++i)
        RunBrowser();
    EXPECT_EQ(Run("var w = document.getElementById('f').contentDocument.getElementById('w');"
                  "w.firstChild.data + ',' + document.getElementById('w') + ',' + document.getElementById('p').nodeName"),
              "written,null,P");
}

// A blank frame is its holder's: what a page of another site writes into
// its blank frame is no more the framing page's to read than the page
// itself, and a script written there does not reach past that page. The
// page that holds the blank frame still reaches it, and so does a page of
// its own site that holds it; so does a javascript: address sent to it.
TEST_F(DOMNodeAttrTest, ABlankFrameGoesByTheOriginOfThePageThatHoldsIt)
{
    const char* inner = "<html><body><iframe src='about:blank'></iframe><script>var n = 1;"
                        "setTimeout(function () { var d = frames[0].document; d.write('<b>secret</b>"
                        "<script>var up = 0; try { up = top.document.body.innerHTML } catch (e) { up = e.message }"
                        "</' + 'script>'); d.close(); n = 2; }, 50);</script></body></html>";
    for (const bool same_site : {false, true}) {
        SCOPED_TRACE(same_site ? "the frame's page of the top page's site" : "the frame's page of another site");
        PageServer other(PageServer::Pages{{"/in.html", inner}});
        PageServer server(PageServer::Pages{
            {"/top.html", "<html><body><script>var n = 1;</script><iframe src='" +
                              (same_site ? std::string("in.html") : other.URL("/in.html")) + "'></iframe></body></html>"},
            {"/in.html", inner}});
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
        ASSERT_TRUE(ShowPage(server, "/top.html", same_site ? 2 : 1));
        TBrowserPane* middle = nullptr;
        TBrowserPane* blank = nullptr;
        auto written = [&] {
            return blank && blank->fScriptContext && blank->fScriptContext->fJSContext &&
                   DOMPageRun(blank->fScriptContext, "typeof up") == "string";
        };
        for (int i = 0; i < 500 && !written(); ++i) {
            TovaTestClock::Advance(10);
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            middle = fRoot->fFirstChild;
            blank = middle ? middle->fFirstChild : nullptr;
        }
        ASSERT_NE(blank, nullptr);
        ASSERT_NE(blank->fScriptContext, nullptr);
        ASSERT_NE(middle->fScriptContext, nullptr);
        fScripts = fRoot->fScriptContext;
        const char* read = "try { frames[0].frames[0].document.body.firstChild.firstChild.data } catch (e) { e.message }";
        EXPECT_EQ(Run(read), same_site ? "secret" : "operation is inhibited");
        EXPECT_EQ(DOMPageRun(blank->fScriptContext, "up.indexOf('iframe') >= 0 || up"),
                  same_site ? "true" : "operation is inhibited");
        EXPECT_EQ(DOMPageRun(middle->fScriptContext, "frames[0].document.body.firstChild.firstChild.data"), "secret");
        Run("frames[0].frames[0].location = 'javascript:void(parent.stolen = parent.document.body.innerHTML)'");
        for (int i = 0; i < 100; ++i) {
            TovaTestClock::Advance(10);
            RunBrowser();
        }
        EXPECT_EQ(DOMPageRun(middle->fScriptContext, "typeof stolen"), same_site ? "string" : "undefined")
            << "a javascript: address given to the blank frame runs only for its holder's site";
    }
}

// A page with no scripts of its own still holds its blank frame: a page of
// another site that frames it and reaches the frame by its name, past the
// holder, may neither write nor read it; one of the holder's site may.
TEST_F(DOMNodeAttrTest, AScriptlessPagesBlankFrameGoesByThatPagesAddress)
{
    const char* plain = "<html><body><iframe name=k src='about:blank'></iframe></body></html>";
    for (const bool same_site : {false, true}) {
        SCOPED_TRACE(same_site ? "the frame's page of the top page's site" : "the frame's page of another site");
        PageServer other(PageServer::Pages{{"/plain.html", plain}});
        PageServer server(PageServer::Pages{
            {"/top.html", "<html><body><script>var n = 1;</script><iframe src='" +
                              (same_site ? std::string("plain.html") : other.URL("/plain.html")) +
                              "'></iframe></body></html>"},
            {"/plain.html", plain}});
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
        ASSERT_TRUE(ShowPage(server, "/top.html", same_site ? 2 : 1));
        for (int i = 0; i < 100 && !(fRoot->fFirstChild && fRoot->fFirstChild->fFirstChild); ++i) {
            TovaTestClock::Advance(10);
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(fRoot->fFirstChild, nullptr);
        ASSERT_NE(fRoot->fFirstChild->fFirstChild, nullptr);
        fScripts = fRoot->fScriptContext;
        const ScriptRow rows[] = {
            {"try { var d = window.open('', 'k').document; d.write('<b>planted</b>'); d.close(); 'written' }"
             " catch (e) { e.message }",
             same_site ? "written" : "operation is inhibited"},
            {"try { String(window.open('', 'k').document.body) } catch (e) { e.message }",
             same_site ? "[object HTMLBodyElement]" : "operation is inhibited"},
        };
        ExpectScripts(rows);
    }
}

TEST_F(DOMNodeAttrTest, LastModifiedWithoutAHeaderIsTheContentsTimeSpelledOut)
{
    Open("http://a.example/t.html");
    const std::string text = Run("document.lastModified");
    EXPECT_TRUE(std::regex_match(text, std::regex("(Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day, "
                                                  "(January|February|March|April|May|June|July|August|September|"
                                                  "October|November|December) [0-3][0-9], [0-9]{4} "
                                                  "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << text;
}

TEST(DOMCookieLineTest, EachPartIsCutAtItsFirstLineBreak)
{
    struct Row {
        const char* fWritten;
        const char* fStored;
    };
    const Row rows[] = {
        {"a=1", "a=1"},
        {"a=1; path=/", "a=1; path=/"},
        {"a=1\r\nSet-Cookie: b=2", "a=1;"},
        {"a=1\nb=2; path=/", "a=1; path=/"},
        {"a=1; x\ry; path=/", "a=1; x; path=/"},
        {"a=1;\n", "a=1;;"},
        {"\r\nb=2", ";"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TDOM1_CleanCookieLine(row.fWritten, int32_t(std::strlen(row.fWritten))), row.fStored)
            << row.fWritten;
}

// While the user is asked whether to take a cookie of the page's address,
// a script reading the page's cookies waits for the answer; a question
// about another address does not hold it.
TEST_F(DOMNodeAttrTest, ACookieReadWaitsWhileTheUserIsAskedAboutACookieOfThePage)
{
    Open("http://a.example/t.html");
    TBrowserPane_RefreshOptions(fRoot);
    ASSERT_TRUE(fRoot->fSettings.fDisplayFlags & 0x200) << "the test's settings must allow cookies";
    const char* source = "document.cookie + '.'";
    for (const char* asked : {"http://b.example/t.html", "http://a.example/t.html"}) {
        SCOPED_TRACE(asked);
        const TFixedString url = FixedString_NewSS(asked, int32_t(std::strlen(asked)));
        ASSERT_TRUE(url);
        ASSERT_EQ(TBrowser_PostCookieDialog(&fBrowser, nullptr, url, "take it?", 8), 1);
        TFixedString_Delete(url);
        TJSThread* thr = TJSThread_NewFromSource(fScripts->fEngine, fScripts->fJSContext, source,
                                                 int32_t(std::strlen(source)), 1, JS_CODETYPE_EVAL, 0, false);
        ASSERT_NE(thr, nullptr);
        (void)TJSThread_RunSlice(thr, 20);
        const bool waited = TJSThread_IsActive(thr);
        EXPECT_EQ(waited, std::strcmp(asked, "http://a.example/t.html") == 0);
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowser_CommandDrop(&fBrowser, command);
        for (int32_t n = 0; TJSThread_IsActive(thr) && n < 10; ++n)
            (void)TJSThread_RunSlice(thr, 20);
        EXPECT_FALSE(TJSThread_IsActive(thr)) << "the answer lets the read go on";
        TJSThread_Finalize(thr);
    }
}

TEST_F(DOMNodeAttrTest, ACookieWriteReachesTheStoreWithoutWhatFollowsItsLineBreak)
{
    Open("http://a.example/t.html");
    TBrowserPane_RefreshOptions(fRoot);
    const bool allowed = (fRoot->fSettings.fDisplayFlags & 0x200) != 0;
    AcceptCookies(&fBrowser);
    Run("document.cookie = 'k=v\\r\\nInjected=x'; document.cookie = 'm=n';");
    const std::string read = Run("document.cookie");
    if (allowed)
        EXPECT_EQ(read, "k=v; m=n");
    else
        EXPECT_EQ(read, "");
    int32_t length = -1;
    TString stored = THTTPCookieStore_MakeCookiesString(&fBrowser.fHTTPChannel->fStreamClass.fCookieStore,
                                                        "http://a.example/t.html", 23, tova_false, &length);
    std::string text;
    if (stored) {
        {
            TovaLocked<const char, tova_vhandle> chars(stored);
            text.assign(chars.get(), size_t(TString_Length(stored)));
        }
        tova_std_vhandle_free(stored);
    }
    EXPECT_EQ(text.find("Injected"), std::string::npos) << text;
    EXPECT_NE(text.find("k=v"), std::string::npos) << text;
}

}  // namespace
