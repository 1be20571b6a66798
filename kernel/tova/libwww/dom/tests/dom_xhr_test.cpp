// XMLHttpRequest of a page shown from a loopback server, through the real
// browser and its HTTP stack: the readiness states each request passes, the
// texts it gives, what it sends, and what of another site never reaches the
// script.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "script/tjs_gc.h"
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/dom/tests/dom_page_support.h"

namespace {

std::string Answer(const std::string& status, const std::string& type, const std::string& body,
                   const std::string& extra = "")
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extra + "Connection: close\r\n\r\n" + body;
}

// "日本" in both sets.
const std::string kUTF8Text = "\xE6\x97\xA5\xE6\x9C\xAC";
const std::string kShiftJISText = "\x93\xFA\x96\x7B";
// "日本語の文章です", long enough for its set to show in its bytes.
const std::string kUTF8Sentence =
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xA7\xE3\x81\x99";
const std::string kShiftJISSentence = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD\x82\xC5\x82\xB7";

const std::string kMetaShiftJIS = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";

class DOMXHRTest : public BrowserPageTest {
protected:
    void SetUp() override
    {
        BrowserPageTest::SetUp();
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
        // Another host, which the redirect points at.
        fOther = std::make_unique<PageServer>(PageServer::Pages{
            {"/utf8.txt", Answer("200 OK", "text/plain; charset=utf-8", kUTF8Text)},
            {"/q.html", "<html><body><script>var n = 2;</script><p>q</p></body></html>"}});
        fOtherSite = "http://localhost:" + fOther->URL("").substr(std::strlen("http://127.0.0.1:"));
        fServer = std::make_unique<PageServer>(PageServer::Pages{
            {"/p.html", "<html><body><script>var n = 1;</script><p>p</p></body></html>"},
            {"/read.html", "<html><body><p id=b>b</p><script>var seen = ''; var r = new XMLHttpRequest();"
                           " r.onreadystatechange = function () {"
                           " seen += r.readyState + document.getElementById('b').firstChild.data;"
                           " if (r.readyState == 4) document.write('<p id=w>w</p>') };"
                           " r.open('GET', 'plain.txt', false); r.send();</script><p id=e>end</p></body></html>"},
            {"/held.html", "<html><body><script>var seen = 'none'; var a = new XMLHttpRequest();"
                           " a.onreadystatechange = function () {"
                           " if (a.readyState == 4) seen = String(document.getElementById('late')) };"
                           " a.open('GET', 'plain.txt', true); a.send();"
                           " var s = new XMLHttpRequest(); s.open('GET', 'slow.txt', false); s.send();</script>"
                           "<p id=late>late</p></body></html>"},
            {"/utf8.txt", Answer("200 OK", "text/plain; charset=utf-8", kUTF8Text)},
            {"/sjis.txt", Answer("200 OK", "text/plain; charset=Shift_JIS", kShiftJISText)},
            {"/sentence.txt", Answer("200 OK", "text/plain; charset=utf-8", kUTF8Sentence)},
            {"/declared.xml", Answer("200 OK", "text/xml", "<?xml version='1.0' encoding='Shift_JIS'?><t>" +
                                                             kShiftJISSentence + "</t>")},
            {"/bare-utf8.txt", Answer("200 OK", "text/plain", kUTF8Sentence)},
            {"/bare-sjis.txt", Answer("200 OK", "text/plain", kShiftJISSentence)},
            {"/meta-sjis.html", Answer("200 OK", "text/html", kMetaShiftJIS + "<p>" + kShiftJISSentence + "</p>")},
            {"/utf8.xml", Answer("200 OK", "text/xml",
                                 "<?xml version='1.0' encoding='UTF-8'?><t a='" + kUTF8Sentence + "'>" +
                                     kUTF8Sentence + "</t>")},
            {"/labelled-utf8.xml", Answer("200 OK", "text/xml; charset=utf-8", "<t>" + kUTF8Sentence + "</t>")},
            {"/plain.txt", Answer("200", "text/plain", "bare", "X-Kind: plain\r\n")},
            {"/missing.txt", Answer("404 Not Found", "text/plain", "gone")},
            {"/post", Answer("200 OK", "text/plain", "posted")},
            {"/doc.xml", Answer("200 OK", "text/xml", "<?xml version='1.0'?><List><Item n='1'>a</Item><Item>b</Item></List>")},
            {"/broken.xml", Answer("200 OK", "text/xml", "<List><Item></List>")},
            {"/slow.txt", Answer("200 OK", "text/plain", "late")},
            {"/locked.txt",
             Answer("401 Unauthorized", "text/plain", "no", "WWW-Authenticate: Basic realm=\"r\"\r\n")},
            {"/mid.txt", Answer("200 OK", "text/plain", std::string(512 * 1024, 'x'))},
            {"/big.txt", Answer("200 OK", "text/plain", std::string(10 * 1024 * 1024, 'x'))},
            {"/redirect", Answer("302 Found", "text/plain", "", "Location: " + fOtherSite + "utf8.txt\r\n")},
            {"/hop", Answer("302 Found", "text/plain", "", "Location: /plain.txt\r\n")},
        });
        fServer->NeverCache();
        ASSERT_TRUE(ShowPage(*fServer, "/p.html", 1));
        ASSERT_NE(fRoot->fScriptContext, nullptr);
    }
    void TearDown() override
    {
        fServer.reset();
        fOther.reset();
        BrowserPageTest::TearDown();
    }
    // A script run to its end while the browser goes on around it.
    std::string Run(const char* source)
    {
        return DOMPageRun(fRoot->fScriptContext, source, 3000, 20, [this] { Step(); });
    }
    void Step()
    {
        const std::vector<int32_t> codes = RunBrowser();
        fCodes.insert(fCodes.end(), codes.begin(), codes.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The browser runs until the script's expression holds (or gives up).
    std::string WaitFor(const char* condition, const char* result)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end && Run(condition) != "true")
            Step();
        return Run(result);
    }
    std::string fOtherSite;
    std::vector<int32_t> fCodes;  // the commands the browser posted, in order
    std::unique_ptr<PageServer> fServer;
    std::unique_ptr<PageServer> fOther;
};

// The paths a server was asked for, in order, each with a space after it.
std::string PathsOf(PageServer& server)
{
    std::string paths;
    for (const std::string& path : server.Paths())
        paths += path + " ";
    return paths;
}

// The states a request passed, as its handler saw them.
constexpr const char* kLogged =
    "var log = []; function logged(r) { r.onreadystatechange = function () { log.push(this.readyState) }; return r }";

TEST_F(DOMXHRTest, ASynchronousGetPassesEveryStateAndGivesTheTextInTheScriptsSet)
{
    Run(kLogged);
    EXPECT_EQ(Run("var r = logged(new XMLHttpRequest()); r.readyState + ',' + r.responseText.length + ',' + r.status"),
              "0,0,0");
    EXPECT_EQ(Run("r.open('GET', 'utf8.txt', false); r.readyState"), "1");
    EXPECT_EQ(Run("r.send(null); log.join() + ';' + r.readyState + ',' + r.status + ',' + r.statusText"),
              "1,2,3,4;4,200,OK");
    EXPECT_EQ(Run("var s = logged(new XMLHttpRequest()); s.open('get', 'sjis.txt', false); s.send();"
                  "(s.responseText === r.responseText) + ',' + s.responseText.length"),
              "true,2");
    EXPECT_EQ(Run("r.getResponseHeader('content-type') + '|' + r.getResponseHeader('X-None') + '|' +"
                  " (r.getAllResponseHeaders().indexOf('HTTP/') < 0)"),
              "text/plain; charset=utf-8||true");
}

// A request that nothing holds any more, made, opened or done, is
// collected: a page that makes one request after another keeps none.
TEST_F(DOMXHRTest, ARequestNothingHoldsIsCollected)
{
    const char* rows[] = {
        "new XMLHttpRequest()",
        "var r = new XMLHttpRequest(); r.open('GET', 'utf8.txt', true); r = null",
        "var r = new XMLHttpRequest(); r.open('GET', 'utf8.txt', false); r.send(null); r = null",
        "var r = new XMLHttpRequest(); r.open('GET', 'utf8.txt', true); r.send(null); r = null",
    };
    TJSClass* engine = fRoot->fScriptContext->fEngine;
    // Each run with the browser going on after it, so that a request sent is done.
    const auto done = [this](const char* source) {
        Run(source);
        for (int32_t i = 0; i < 50; ++i)
            Step();
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        done(row);
        TJSGC_Collect(engine, TOVA_JSGC_GEN_PERMANENT);
        const int32_t after_one = engine->fObjectCount;
        for (int32_t i = 0; i < 5; ++i)
            done(row);
        TJSGC_Collect(engine, TOVA_JSGC_GEN_PERMANENT);
        EXPECT_EQ(engine->fObjectCount, after_one);
    }
}

// A response that names no character set is read as its bytes show: as the
// set its XML declaration or an HTML answer's meta names, a text as the set
// its bytes are guessed to be in. The request is made as XML, and a Shift_JIS
// text was read as UTF-8, XML's own default, unreadable.
TEST_F(DOMXHRTest, AResponseWithoutItsSetIsReadInTheSetItsBytesShow)
{
    Run("function text(url) { var r = new XMLHttpRequest(); r.open('GET', url, false); r.send(); return r.responseText }"
        "var named = text('sentence.txt');");
    ASSERT_EQ(Run("named.length"), "8");
    const struct {
        const char* fURL;
        std::string fExpected;
    } rows[] = {{"bare-utf8.txt", "named"},
                {"bare-sjis.txt", "named"},
                {"meta-sjis.html", "'" + kMetaShiftJIS + "<p>' + named + '</p>'"},
                {"declared.xml", "\"<?xml version='1.0' encoding='Shift_JIS'?><t>\" + named + '</t>'"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fURL);
        EXPECT_EQ(Run(("text('" + std::string(row.fURL) + "') === " + row.fExpected).c_str()), "true");
    }
}

TEST_F(DOMXHRTest, StatusLinesAndMissingPages)
{
    EXPECT_EQ(Run("var r = new XMLHttpRequest(); r.open('GET', 'missing.txt', false); r.send();"
                  "r.readyState + ',' + r.status + ',' + r.statusText + ',' + r.responseText"),
              "4,404,Not Found,gone");
    EXPECT_EQ(Run("r.open('GET', 'plain.txt', false); r.send(); r.status + ',' + r.statusText + ',' +"
                  " r.getResponseHeader('x-kind')"),
              "200,OK,plain");
    EXPECT_EQ(Run("var u = new XMLHttpRequest(); u.getAllResponseHeaders() + ',' + u.getResponseHeader('a')"),
              "null,null");
}

TEST_F(DOMXHRTest, APostInAnyCaseSendsAUTF8BodyAsXML)
{
    EXPECT_EQ(Run("var r = new XMLHttpRequest(); r.open('PoSt', 'post', false);"
                  "r.send('<a>\\u65e5</a>'); r.responseText"),
              "posted");
    std::string request;
    for (const std::string& seen : fServer->Requests())
        if (seen.compare(0, 11, "POST /post ") == 0)
            request = seen;
    ASSERT_FALSE(request.empty());
    EXPECT_NE(request.find("Content-Type: text/xml\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "<a>" + kUTF8Text.substr(0, 3) + "</a>");
    // A document goes as its markup.
    EXPECT_EQ(Run("var d = new DOMParser().parseFromString('<r><k a=\"1\">x</k></r>', 'text/xml');"
                  "r.open('POST', 'post', false); r.send(d); r.responseText"),
              "posted");
    const std::string sent = fServer->Requests().back();
    EXPECT_EQ(sent.substr(sent.find("\r\n\r\n") + 4), "<r><k a=\"1\">x</k></r>");
    // From its first item to its last, the root element's content with it.
    EXPECT_EQ(Run("d = new DOMParser().parseFromString('<!--c--><r><k>x</k></r>', 'text/xml');"
                  "r.open('POST', 'post', false); r.send(d); r.responseText"),
              "posted");
    const std::string commented = fServer->Requests().back();
    EXPECT_EQ(commented.substr(commented.find("\r\n\r\n") + 4), "<!--c--><r><k>x</k></r>");
    // Any other method name is a GET.
    Run("r.open('PUT', 'post', false); r.send('x')");
    EXPECT_EQ(fServer->Requests().back().compare(0, 10, "GET /post "), 0) << fServer->Requests().back();
}

TEST_F(DOMXHRTest, HeadersOutsideTheRulesAreRefusedOrIgnored)
{
    Run("var r = new XMLHttpRequest();");
    struct Row {
        const char* fSource;
        const char* fResult;
    };
    const Row rows[] = {
        {"try { r.setRequestHeader('X-A', 'b') } catch (e) { e.code }", "11"},
        {"r.open('GET', 'utf8.txt', false); r.setRequestHeader('X-A', 'b'); r.setRequestHeader('X-Empty', '');"
         " r.setRequestHeader('referer', 'r'); r.setRequestHeader('PROXY-Auth', 'p');"
         " r.setRequestHeader('accept-language', 'ja');"
         " r.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded'); r.readyState",
         "1"},
        {"try { r.setRequestHeader('X-B', 'text/plain; q=1') } catch (e) { e.code }", "12"},
        {"try { r.setRequestHeader('X B', 'c') } catch (e) { e.code }", "12"},
        {"try { r.setRequestHeader('', 'c') } catch (e) { e.code }", "12"},
        {"r.send(); r.readyState", "4"},
        {"try { r.send() } catch (e) { e.name }", "TypeError"},
        {"try { XMLHttpRequest.prototype.open.call({}, 'GET', 'x') } catch (e) { e.name }", "TypeError"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Run(row.fSource), row.fResult);
    }
    const std::string request = fServer->Requests().back();
    EXPECT_NE(request.find("X-A: b\r\n"), std::string::npos) << request;
    // A header the network layer knows is written in its own spelling.
    EXPECT_NE(request.find("Accept-Language: ja\r\n"), std::string::npos) << request;
    // A media type without parameters is a plain value: a form's own type goes out as given.
    EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << request;
    for (const char* absent : {"X-Empty", "Referer: r", "PROXY-Auth", "X-B"})
        EXPECT_EQ(request.find(absent), std::string::npos) << absent << " in " << request;
}

// A pane whose host confirms requests asks it first (command 14, a copy of
// the request) and the send waits for the answer: yes sends the request,
// no resets it, and the send finds it no longer open. A request opened
// again while the host is asked drops the question.
TEST_F(DOMXHRTest, APaneWhoseHostConfirmsRequestsAsksItBeforeSending)
{
    fRoot->fOptionWords[0] |= 0x20;
    const struct {
        const char* name;
        int32_t answer;
        const char* result;
    } rows[] = {{"yes", 1, "4,200"}, {"no", 0, "TypeError,0"}, {"dropped unanswered", -1, "TypeError,0"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t asked = 0;
        std::string url;
        const std::string result = DOMPageRun(
            fRoot->fScriptContext,
            "var r = new XMLHttpRequest(); r.open('GET', 'utf8.txt', false); var out;"
            "try { r.send(); out = r.readyState + ',' + r.status } catch (e) { out = e.name + ',' + r.readyState } out",
            3000, 20, [&] {
                while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
                    const bool question = command->fType == TOVA_BROWSER_CMD_XMLHTTPREQUEST;
                    if (question) {
                        ++asked;
                        url = command->fMessage;
                    }
                    // Other commands get what a host that asks nobody answers.
                    TBrowserReply reply{};
                    TBrowserReply_Initialize(&reply, command);
                    (void)AnswerOrDrop(&fBrowser, command, question ? row.answer : reply.fAnswer,
                                       question && row.answer < 0);
                }
                Step();
            });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(asked, 1);
        EXPECT_NE(url.find("/utf8.txt"), std::string::npos) << url;
    }
    // A send waiting for the host, its request aborted by another script:
    // the question goes, and the send finds the request no longer open.
    TPageScriptContext* scripts = fRoot->fScriptContext;
    const char* waiting = "var q = new XMLHttpRequest(); q.open('GET', 'utf8.txt', true); q.send(); 'sent'";
    TJSThread* thr = TJSThread_NewFromSource(scripts->fEngine, scripts->fJSContext, waiting,
                                             int32_t(std::strlen(waiting)), 1, JS_CODETYPE_EVAL, 0, false);
    ASSERT_NE(thr, nullptr);
    (void)TJSThread_RunSlice(thr, 20);
    EXPECT_TRUE(TJSThread_IsActive(thr)) << "the send waits for the answer";
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    // Run without the browser stepping, which would answer a question left over.
    EXPECT_EQ(DOMPageRun(scripts, "q.abort(); q.readyState"), "0");
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0) << "the question went with the request";
    for (int32_t n = 0; TJSThread_IsActive(thr) && n < 10; ++n)
        (void)TJSThread_RunSlice(thr, 20);
    EXPECT_EQ(thr->fCType, JS_C_THROW);
    TJSThread_Finalize(thr);
}

// The host's header filter keeps the names it refuses out of the request.
TEST_F(DOMXHRTest, TheHostsHeaderFilterLeavesOutWhatItRefuses)
{
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    klass->fHeaderFilterHook = [](TDOMBind*, const char* name, int32_t length) -> int32_t {
        return !(length == 5 && std::strncmp(name, "X-Own", 5) == 0);
    };
    EXPECT_EQ(Run("var r = new XMLHttpRequest(); r.open('GET', 'utf8.txt', false);"
                  "r.setRequestHeader('X-Own', 'a'); r.setRequestHeader('X-Page', 'b'); r.send(); r.readyState"),
              "4");
    klass->fHeaderFilterHook = nullptr;
    const std::string request = fServer->Requests().back();
    EXPECT_EQ(request.find("X-Own"), std::string::npos) << request;
    EXPECT_NE(request.find("X-Page: b\r\n"), std::string::npos) << request;
}

TEST_F(DOMXHRTest, AnAsynchronousRequestAdvancesWithTheBrowser)
{
    Run(kLogged);
    Run("var m = logged(new XMLHttpRequest()); m.open('GET', 'mid.txt', true); m.send()");
    EXPECT_EQ(WaitFor("m.readyState == 4", "log.join() + ';' + m.responseText.length"), "1,2,3,4;524288");
}

// A handler of an asynchronous request runs as the page's scripts do: what
// it writes into the page is there for its next statement.
TEST_F(DOMXHRTest, AHandlersChangeToThePageIsThereForItsNextStatement)
{
    Run("var seen = ''; var r = new XMLHttpRequest(); r.onreadystatechange = function () {"
        " if (r.readyState != 4) return; document.body.innerHTML = '<b id=x>' + r.responseText + '</b>';"
        " var x = document.getElementById('x'); seen = x ? x.firstChild.data : 'none' };"
        " r.open('GET', 'plain.txt', true); r.send()");
    EXPECT_EQ(WaitFor("seen != ''", "seen"), "bare");
    // One that waits on the way (for a request of its own) goes on to its end.
    Run("seen = ''; var a = new XMLHttpRequest(); a.onreadystatechange = function () {"
        " if (a.readyState != 4) return; var s = new XMLHttpRequest(); s.open('GET', 'plain.txt', false); s.send();"
        " seen = a.responseText.length + ',' + s.responseText }; a.open('GET', 'utf8.txt', true); a.send()");
    EXPECT_EQ(WaitFor("seen != ''", "seen"), "2,bare");
}

// A handler that changes the page after the page is done has the browser
// step again at once, so that the change is laid out and shown then, not at
// whatever next wakes the browser.
TEST_F(DOMXHRTest, AHandlersChangeAfterThePageIsDoneAsksForTheNextStepAtOnce)
{
    // Run without stepping the browser, so that the steps below are the only ones.
    const auto quiet = [this](const char* source) { return DOMPageRun(fRoot->fScriptContext, source); };
    quiet("var done = false; var r = new XMLHttpRequest(); r.onreadystatechange = function () {"
          " if (r.readyState == 4) { document.body.innerHTML = '<h1>' + r.responseText + '</h1>'; done = true } };"
          " r.open('GET', 'plain.txt', true); r.send()");
    int32_t wait = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && quiet("done") != "true") {
        wait = TBrowser_AllProgress(&fBrowser);
        // The host answers what the browser told it, as between its steps.
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            TBrowserReply reply{};
            TBrowserReply_Initialize(&reply, command);
            (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
            TBrowser_CommandDrop(&fBrowser, command);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(quiet("done"), "true");
    EXPECT_EQ(wait, 0);
}

TEST_F(DOMXHRTest, AnAbortedRequestGoesBackToItsStartAndTellsNothing)
{
    Run(kLogged);
    fServer->Hold("/slow.txt");
    Run("var s = logged(new XMLHttpRequest()); s.open('GET', 'slow.txt'); s.send()");
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_EQ(Run("s.readyState + ';' + log.join() + ';' + s.responseText"), "2;1,2;");
    EXPECT_EQ(Run("s.abort(); s.readyState"), "0");
    fServer->Release();
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_EQ(Run("s.readyState + ';' + log.join() + ';' + s.status"), "0;1,2;0");
}

// A handler that opens its request again leaves it open for a later send,
// as an abort and an open from the handler do.
TEST_F(DOMXHRTest, ARequestOpenedAgainByItsHandlerStaysOpen)
{
    const struct {
        const char* fAgain;
        const char* fSeen;
    } rows[] = {{"this.open('GET', 'plain.txt', true)", "1,2,3,4,1"},
                {"this.abort(); this.open('GET', 'plain.txt', true)", "1,2,3,4,1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fAgain);
        const std::string setup =
            std::string("var seen = []; var r = new XMLHttpRequest(); r.onreadystatechange = function () {"
                        " seen.push(this.readyState); if (this.readyState == 4 && seen.length < 6) { ") +
            row.fAgain + " } }; r.open('GET', 'utf8.txt', true); r.send()";
        Run(setup.c_str());
        EXPECT_EQ(WaitFor("seen.length >= 5", "seen.join()"), row.fSeen);
        for (int i = 0; i < 50; ++i)
            Step();
        EXPECT_EQ(Run("r.readyState"), "1");
        EXPECT_EQ(Run("try { r.send(); 'sent' } catch (e) { e.name }"), "sent");
        EXPECT_EQ(WaitFor("r.readyState == 4", "seen.slice(5).join() + ';' + r.responseText"), "2,3,4;bare");
    }
}

// A page left with requests in every state (the page that follows comes
// from the other server, as this one holds its answer back): the next page
// runs, and its own requests answer.
TEST_F(DOMXHRTest, APageLeftWhileItsRequestsRunLetsThemGo)
{
    fServer->Hold("/slow.txt");
    Run(kLogged);
    Run("var a = logged(new XMLHttpRequest()); a.open('GET', 'slow.txt'); a.send();"
        "var o = logged(new XMLHttpRequest()); o.open('GET', 'utf8.txt');"
        "var x = new XMLHttpRequest(); x.open('GET', 'doc.xml', false); x.send();"
        "var keep = x.responseXML.documentElement; var w = new XMLHttpRequest(); w.open('GET', 'mid.txt'); w.send()");
    for (int i = 0; i < 20; ++i)
        Step();
    ASSERT_TRUE(ShowPage(*fOther, "/q.html", 1));
    fServer->Release();
    for (int i = 0; i < 100; ++i)
        Step();
    ASSERT_NE(fRoot->fScriptContext, nullptr);
    EXPECT_EQ(Run("typeof a + ',' + n"), "undefined,2");
    EXPECT_EQ(Run("var r = new XMLHttpRequest(); r.open('GET', 'utf8.txt', false); r.send(); r.readyState"), "4");
}

TEST_F(DOMXHRTest, AResponseThatFillsTheMemoryEndsTheRequestUntold)
{
    Run(kLogged);
    Run("var r = logged(new XMLHttpRequest()); r.open('GET', 'big.txt', true); r.send()");
    // Ten megabytes fill the handset's whole memory: the request ends as a
    // failed load does, unreported, and the page goes on.
    EXPECT_EQ(WaitFor("r.readyState == 0", "r.responseText.length + ';' + (log.join().indexOf('4') < 0)"), "0;true");
    EXPECT_EQ(Run("r.open('GET', 'utf8.txt', false); r.send(); r.readyState + ',' + r.responseText.length"), "4,2");
}

TEST_F(DOMXHRTest, AnotherSiteNeverReachesTheScript)
{
    Run(kLogged);
    const std::string open = "var o = new XMLHttpRequest(); try { o.open('GET', '" + fOtherSite +
                             "utf8.txt', false) } catch (e) { e.name + ': ' + e.message + ',' + o.readyState }";
    EXPECT_EQ(Run(open.c_str()), "Error: operation is inhibited,0");
    // A redirect there fails the load: the other site is not asked at all.
    EXPECT_EQ(Run("var r = logged(new XMLHttpRequest()); r.open('GET', 'redirect', false); r.send();"
                  "r.readyState + ';' + log.join() + ';' + r.responseText + ';' + r.status"),
              "0;1,2;;0");
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_TRUE(fOther->Paths().empty());
}

}  // namespace

TEST_F(DOMXHRTest, AnXMLResponseIsADocumentOfItsOwn)
{
    EXPECT_EQ(Run("var r = new XMLHttpRequest(); r.open('GET', 'doc.xml', false); var before = r.responseXML; r.send();"
                  "var d = r.responseXML; var e = d.documentElement; var items = d.getElementsByTagName('Item');"
                  "before + ',' + d.nodeType + ',' + e.nodeName + ',' + items.length + ',' +"
                  " items[0].getAttribute('n') + items[1].firstChild.data + ',' + (d === r.responseXML) + ',' +"
                  " (d === document) + ',' + (e.parentNode === d)"),
              "null,9,List,2,1b,true,false,true");
    // The page's own tree is untouched by it.
    EXPECT_EQ(Run("document.getElementsByTagName('Item').length + ',' + document.documentElement.nodeName"),
              "0,HTML");
    // Text that is no XML, or XML that breaks off, gives no document but its text.
    EXPECT_EQ(Run("var t = new XMLHttpRequest(); t.open('GET', 'utf8.txt', false); t.send();"
                  "var b = new XMLHttpRequest(); b.open('GET', 'broken.xml', false); b.send();"
                  "t.readyState + ',' + t.responseXML + ',' + b.readyState + ',' + b.responseXML + ',' + b.responseText"),
              "4,null,4,null,<List><Item></List>");
    // Opened again, the request lets its document go.
    EXPECT_EQ(Run("r.open('GET', 'doc.xml', false); r.responseXML + ',' + r.readyState"), "null,1");
}

// A page's unload handler runs as the link the user took replaces it; what
// the handler asks of its window then (another page, a move in the history,
// a reload, a new window, closing, a dialog) leaves the page it goes to in
// place. The handlers never ran; once they did, a move back kept the window
// on the page being left.
TEST_F(DOMXHRTest, APagesUnloadHandlerRunsAndTakesItsWindowNowhereElse)
{
    const char* rows[] = {"",
                          "location.href = 'b.html'",
                          "location.assign('b.html')",
                          "location.replace('b.html')",
                          "location.reload()",
                          "history.back()",
                          "history.go(-1)",
                          "history.go(0)",
                          "open('b.html', 'other')",
                          "open('b.html', '_self')",
                          "close()",
                          "alert('bye')"};
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        PageServer server(PageServer::Pages{
            {"/u.html", std::string("<html><body onunload=\"window.name = 'left'; ") + row + "\"><p>u</p></body></html>"},
            {"/p.html", "<html><body><script>var n = 1;</script><p>p</p></body></html>"}});
        ASSERT_TRUE(ShowPage(server, "/u.html", 1));
        EXPECT_TRUE(ShowPage(server, "/p.html", 2));
        for (int i = 0; i < 50; ++i)
            Step();
        EXPECT_EQ(PathsOf(server), "/u.html /p.html ");
        ASSERT_NE(fRoot->fPageContent, nullptr);
        const TURLStringText url(TContent_URL(fRoot->fPageContent));
        EXPECT_EQ(std::string(url.Text(), size_t(url.Length())), server.URL("/p.html"));
        EXPECT_EQ(Run("var seen = n + ',' + window.name; window.name = ''; seen"), "1,left");
    }
    // A listener of the window hears it as the body's handler does; one of
    // another event does not make the page wait for it.
    const struct {
        const char* fListens;
        const char* fName;
    } listeners[] = {{"addEventListener('unload', function () { window.name = 'heard' }, false)", "heard"},
                     {"addEventListener('load', function () { window.name = 'loaded' }, false)", "loaded"}};
    for (const auto& row : listeners) {
        SCOPED_TRACE(row.fListens);
        PageServer server(PageServer::Pages{
            {"/u.html", std::string("<html><body><script>") + row.fListens + "</script><p>u</p></body></html>"},
            {"/p.html", "<html><body><script>var n = 1;</script><p>p</p></body></html>"}});
        ASSERT_TRUE(ShowPage(server, "/u.html", 1));
        EXPECT_TRUE(ShowPage(server, "/p.html", 2));
        EXPECT_EQ(Run("var seen = window.name; window.name = ''; seen"), row.fName);
    }
}

// The constructor's prototype is the one every request has: a page that
// adds a method there (as script libraries do) reaches each request with it.
// There was none: reading it gave undefined, and such a page stopped there.
TEST_F(DOMXHRTest, TheConstructorsPrototypeIsEveryRequests)
{
    EXPECT_EQ(Run("typeof XMLHttpRequest.prototype + ',' + typeof XMLHttpRequest.prototype.open"), "object,function");
    EXPECT_EQ(Run("XMLHttpRequest.prototype.state = function () { return 's' + this.readyState };"
                  "var r = new XMLHttpRequest(); r.open('GET', 'utf8.txt', false);"
                  "r.state() + ',' + new XMLHttpRequest().state() + ',' + (r instanceof XMLHttpRequest)"),
              "s1,s0,true");
    // A prototype the page put in its place is the new requests'.
    EXPECT_EQ(Run("var kept = XMLHttpRequest.prototype; XMLHttpRequest.prototype = {k: 1};"
                  "var o = new XMLHttpRequest(); XMLHttpRequest.prototype = kept;"
                  "o.k + ',' + typeof o.open + ',' + typeof new XMLHttpRequest().open"),
              "1,undefined,function");
}

// A request the network fails goes back to its start untold, and the
// browser hears of the failed load as of a page's, so that the host may say
// so; it heard nothing.
TEST_F(DOMXHRTest, ARequestTheNetworkFailsIsToldToTheBrowser)
{
    const char* rows[] = {"false", "true"};
    for (const char* async : rows) {
        SCOPED_TRACE(async);
        Run(kLogged);
        fServer->SetOffline(true);
        fCodes.clear();
        const std::string send = std::string("var r = logged(new XMLHttpRequest()); r.open('GET', 'utf8.txt', ") +
                                 async + "); r.send()";
        Run(send.c_str());
        EXPECT_EQ(WaitFor("r.readyState == 0", "r.readyState + ';' + log.join()"), "0;1,2");
        for (int i = 0; i < 20; ++i)
            Step();
        fServer->SetOffline(false);
        EXPECT_EQ(std::count(fCodes.begin(), fCodes.end(), TOVA_BROWSER_CMD_LOADERROR), 1);
    }
}

// The user and password given to open answer the server's question; a
// password not given is empty. It went as the text "undefined".
TEST_F(DOMXHRTest, TheCredentialsOfOpenAnswerTheServer)
{
    const struct {
        const char* fCredentials;
        const char* fAuthorization;
    } rows[] = {{"'user'", "Basic dXNlcjo="}, {"'user', 'pw'", "Basic dXNlcjpwdw=="}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fCredentials);
        const std::string open = std::string("var r = new XMLHttpRequest(); r.open('GET', 'locked.txt', false, ") +
                                 row.fCredentials + "); r.send(); r.readyState";
        Run(open.c_str());
        std::string last;
        for (const std::string& request : fServer->Requests())
            if (request.find("/locked.txt") != std::string::npos)
                last = request;
        const size_t at = last.find("Authorization: ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(last.substr(at + 15, last.find('\r', at) - at - 15), row.fAuthorization);
    }
}

// An XML response in another character set than the page's reaches the
// page's scripts in the page's: its texts and attribute values compare equal
// to the same words the page has. A UTF-8 response read from a Shift_JIS page
// gave its bytes as the page's set, unreadable.
TEST_F(DOMXHRTest, AnXMLResponsesTextIsInThePagesSet)
{
    Run("var named = (function () { var r = new XMLHttpRequest(); r.open('GET', 'sentence.txt', false); r.send();"
        " return r.responseText })();");
    ASSERT_EQ(Run("document.characterSet + ',' + named.length"), "Shift_JIS,8");
    const char* rows[] = {"utf8.xml", "labelled-utf8.xml", "declared.xml"};
    for (const char* url : rows) {
        SCOPED_TRACE(url);
        const std::string read = std::string("var x = new XMLHttpRequest(); x.open('GET', '") + url +
                                 "', false); x.send(); var t = x.responseXML.documentElement;"
                                 " (t.firstChild.data === named) + ',' +"
                                 " (t.getAttribute('a') === named || !t.getAttribute('a')) + ',' +"
                                 " (x.responseText.indexOf(named) > 0)";
        EXPECT_EQ(Run(read.c_str()), "true,true,true");
    }
}

// A redirect within the page's site is followed, in both kinds of send: the
// script sees the answer it leads to.
TEST_F(DOMXHRTest, ARedirectWithinTheSiteIsFollowed)
{
    Run(kLogged);
    EXPECT_EQ(Run("var r = logged(new XMLHttpRequest()); r.open('GET', 'hop', false); r.send();"
                  "r.readyState + ';' + log.join() + ';' + r.status + ';' + r.responseText"),
              "4;1,2,3,4;200;bare");
    Run("log = []; var a = logged(new XMLHttpRequest()); a.open('GET', 'hop', true); a.send()");
    EXPECT_EQ(WaitFor("a.readyState == 4", "log.join() + ';' + a.responseText"), "1,2,3,4;bare");
}

// A synchronous request from a page's unload handler holds nothing up and
// harms no window. Replaced by the next page, the pane is stopped and asks
// the cache only: the answer, not held there, ends the request untold, and
// the handler and the next page go on. Closed by the host, the window's
// handler has its request go to the network, and the window is let close
// after the handler.
TEST_F(DOMXHRTest, ASynchronousRequestOfAnUnloadHandlerHoldsNothingUp)
{
    const struct {
        bool fClosed;
        const char* fPaths;
        const char* fSeen;
    } rows[] = {{false, "/u.html /p.html ", "0,"}, {true, "/u.html /t.txt ", "4,bye"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fPaths);
        PageServer server(PageServer::Pages{
            {"/u.html", "<html><body onunload=\"var r = new XMLHttpRequest(); r.open('GET', 't.txt', false); r.send();"
                        " window.name = r.readyState + ',' + r.responseText\"><p>u</p></body></html>"},
            {"/t.txt", Answer("200 OK", "text/plain", "bye")},
            {"/p.html", "<html><body><script>var n = 1;</script><p>p</p></body></html>"}});
        ASSERT_TRUE(ShowPage(server, "/u.html", 1));
        if (row.fClosed) {
            int host_window = 0;
            fWindow->fHostWindowObject = &host_window;
            fCodes.clear();
            ASSERT_EQ(TBrowser_WindowDeleteWithEvent(&fBrowser, fWindow, 0), 1);
            const auto closed = [this] {
                return std::find(fCodes.begin(), fCodes.end(), TOVA_BROWSER_CMD_CLOSENOW) != fCodes.end();
            };
            for (int i = 0; i < 200 && !closed(); ++i)
                Step();
            fWindow->fHostWindowObject = nullptr;
            EXPECT_TRUE(closed());
        } else {
            EXPECT_TRUE(ShowPage(server, "/p.html", 2));
            for (int i = 0; i < 50; ++i)
                Step();
        }
        EXPECT_EQ(PathsOf(server), row.fPaths);
        EXPECT_EQ(Run("var seen = window.name; window.name = ''; seen"), row.fSeen);
        if (!row.fClosed) {
            EXPECT_EQ(Run("n"), "1");
            // The page that came asks the network again.
            const std::string again = "var q = new XMLHttpRequest(); q.open('GET', '" + server.URL("/t.txt") +
                                      "', false); q.send(); q.responseText";
            EXPECT_EQ(Run(again.c_str()), "bye");
        }
    }
}

// A handler that open or send tells of a change runs to its end before the
// call goes on, also one that waits on the way for a dialog or a request of
// its own. Such a handler was stopped where it waited: what it did after
// the wait never happened.
TEST_F(DOMXHRTest, AHandlerThatWaitsRunsToItsEndBeforeTheCallGoesOn)
{
    const struct {
        int32_t fState;
        const char* fWait;
        const char* fCall;
        const char* fGot;
    } rows[] = {
        {1, "var s = new XMLHttpRequest(); s.open('GET', 'plain.txt', false); s.send(); got = s.responseText",
         "r.open('GET', 'utf8.txt', false)", "bare"},
        {4, "alert(r.responseText); got = 'after'", "r.open('GET', 'plain.txt', false); r.send()", "after"},
        {2, "alert('sent'); got = 'after'", "r.open('GET', 'plain.txt', true); r.send()", "after"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fCall);
        const std::string source = "var got = 'none'; var r = new XMLHttpRequest(); r.onreadystatechange = function () {"
                                   " if (r.readyState == " + std::to_string(row.fState) + ") { " + row.fWait + " } }; " +
                                   row.fCall + "; got";
        EXPECT_EQ(Run(source.c_str()), row.fGot);
    }
}

// A script of a page still being read makes a request whose handler reads
// the page and writes into it: the handler, which open and send run to its
// end before they go on, does so as the script does, its text where the
// script stands. It waited for the page's parser, which waited for the
// script, which waited for the handler: the page never came; and its text
// took the place of the whole page once the page was read.
TEST_F(DOMXHRTest, AHandlerOfARequestMadeWhileThePageIsReadReadsAndWritesThePage)
{
    ASSERT_TRUE(ShowPage(*fServer, "/read.html", 3));
    EXPECT_EQ(Run("seen"), "1b2b3b4b");
    for (int32_t i = 0; i < 50; ++i)
        Step();
    EXPECT_EQ(Run("document.getElementById('w').nextSibling === document.getElementById('e')"), "true");
}

// A handler that no call waits for (an asynchronous request's, told as the
// request goes on) is no work of the script the parser waits for: while that
// script waits for its own request, the handler's read of the page waits for
// the parser, and finds what the parser reads after the script.
TEST_F(DOMXHRTest, AnAsynchronousHandlerReadsThePageOnceTheParserHasReadIt)
{
    fServer->Hold("/slow.txt");
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, fServer->URL("/held.html").c_str(), nullptr,
                                          TOVA_CONTENT_BY_LOCATION, -1),
              1);
    for (int32_t i = 0; i < 200; ++i)
        Step();
    EXPECT_EQ(Run("seen"), "none");
    fServer->Release();
    EXPECT_EQ(WaitFor("seen != 'none'", "seen"), "[object HTMLParagraphElement]");
}

// The handler of open has the call's first two arguments, also when the
// address is an object that a function of the page turns into text.
TEST_F(DOMXHRTest, OpenGivesItsHandlerItsFirstTwoArguments)
{
    const char* rows[] = {"'utf8.txt', false", "{toString: function () { return 'utf8.txt' }}, false, 'u', 'p'",
                          "'utf8.txt'"};
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        const std::string source = std::string("var seen = ''; var r = new XMLHttpRequest(); r.onreadystatechange ="
                                               " function () { seen = arguments.length + ':' + arguments[0] + ',' +"
                                               " arguments[1] }; r.open('GET', ") +
                                   row + "); seen + ';' + r.readyState";
        EXPECT_EQ(Run(source.c_str()), "2:GET,utf8.txt;1");
    }
}

// A handler that throws ends as a page's script does: what it threw, with
// its line, is in the page's error log, whether it ran for an asynchronous
// request's change or within open.
TEST_F(DOMXHRTest, AHandlersUncaughtErrorReachesThePagesLogWithItsLine)
{
    const struct {
        const char* fName;
        const char* fMode;
    } rows[] = {{"asynchronous", "true"}, {"within open", "false"}};
    TPageScriptContext* scripts = fRoot->fScriptContext;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const int32_t before = scripts->fErrors;
        const std::string source = std::string("var thrown = false; var t = new XMLHttpRequest();\n"
                                               "t.onreadystatechange = function () { thrown = true;\n"
                                               "  throw new Error('late') };\nt.open('GET', 'plain.txt', ") +
                                   row.fMode + "); t.send(); 'sent'";
        EXPECT_EQ(Run(source.c_str()), "sent");
        EXPECT_EQ(WaitFor("thrown && t.readyState == 4", "'seen'"), "seen");
        for (int32_t i = 0; i < 100 && scripts->fErrors == before; ++i)
            Step();
        EXPECT_GT(scripts->fErrors, before);
        ASSERT_NE(scripts->fLastError, nullptr);
        EXPECT_NE(std::string(scripts->fLastError).find("late"), std::string::npos) << scripts->fLastError;
        EXPECT_EQ(scripts->fLastErrorLine, 3);
    }
}

// A handler stopped for running out of memory gives it back at once and
// tells why it stopped: the page's next script builds what it needs.
TEST_F(DOMXHRTest, AHandlerStoppedForMemoryLeavesThePageItsMemory)
{
    TPageScriptContext* scripts = fRoot->fScriptContext;
    const int32_t before = scripts->fErrors;
    Run("var started = false; var h = new XMLHttpRequest(); h.onreadystatechange = function () {\n"
        "  if (h.readyState != 4) return; started = true; var a = [];\n"
        "  for (var i = 0; i < 200000; i++) a[i] = {n: i};\n};\n"
        "h.open('GET', 'plain.txt', true); h.send()");
    EXPECT_EQ(WaitFor("started", "'started'"), "started");
    for (int32_t i = 0; i < 100 && scripts->fErrors == before; ++i)
        Step();
    EXPECT_EQ(scripts->fErrors, before + 1);
    ASSERT_NE(scripts->fLastError, nullptr);
    EXPECT_NE(std::string(scripts->fLastError).find("stopped"), std::string::npos) << scripts->fLastError;
    EXPECT_EQ(scripts->fLastErrorLine, 3);
    EXPECT_EQ(Run("var s = []; for (var i = 0; i < 1000; i++) s[i] = {k: i}; s.length"), "1000");
}
