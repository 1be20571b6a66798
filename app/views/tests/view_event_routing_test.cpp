// Every kernel event through the real control and the event sink to the view: a table of the 48.
//
// The view records each handler call with its arguments and gives fixed
// answers, so the table shows that an event reaches the right handler with
// its arguments in order and that the answer reaches the kernel.
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "app/views/event_sink.h"
#include "app/views/tests/view_fixture.h"
#include "platform/com/address_table.h"
#include "platform/loop/loop.h"
#include "platform/ui/dialog.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"

namespace {

using namespace viewtest;
using sk3::CSK3CNTView;

// Two kinds of run share one recording view. With the fake kernel, a test raises callbacks by hand
// and compares both the calls that arrive and the answers that come back. With a kernel from the
// build, a page is loaded and the calls it causes are looked up afterwards. Handlers append to
// this one global list, because the application creates the view and the tests do not hold it as a
// recorder. The list outlives a single test, so it has to be cleared before the stretch a test
// wants to judge. A last test uses the ordinary view instead and reads its tabs and status marks.
std::vector<std::string> g_calls;

// The comma depends on whether anything has been written so far, so empty parts after a non-empty
// one stay visible: {"1", "", ""} becomes "1,,", which is how a window without title and address
// is recorded as OnAddNewWindow(1,,).
std::string Join(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ",") + p;
    return out;
}
// Flags pass through here as numbers too, so a pressed key is recorded as 1 and not as true.
std::string N(long v) { return std::to_string(v); }

// Overrides the handlers with recorders whose return values differ from handler to handler where
// the kernel expects an answer. The expected texts in the table depend on these constants, so a
// changed answer here needs the matching row changed as well.
class RecordingView : public CSK3CNTView {
public:
    // Builds the exact text that the tables compare, such as OnSSLState(3). A handler without
    // arguments still gets its brackets, as in OnKeyIndicatorUpdate().
    void Note(const std::string& name, std::initializer_list<std::string> args = {})
    {
        g_calls.push_back(name + "(" + Join(args) + ")");
    }
    long OnShowMessageBox(const std::string& m, const std::string& t, long f) override
    {
        Note("OnShowMessageBox", {m, t, N(f)});
        // Row 1 expects this number back unchanged as "6".
        return 6;
    }
    long OnJavaScriptConfirm(const std::string& m) override
    {
        Note("OnJavaScriptConfirm", {m});
        return 1;
    }
    void OnJavaScriptAlert(const std::string& m) override { Note("OnJavaScriptAlert", {m}); }
    long OnJavaScriptPrompt(const std::string& m, const std::string& d, plat::BSTR* answer) override
    {
        // Only the two incoming texts are noted. The answer slot is checked from the kernel's
        // side, where row 4 reads "typed" out of it.
        Note("OnJavaScriptPrompt", {m, d});
        *answer = plat::BstrAlloc(u"typed");
        return 0;
    }
    long OnCookieReceiveConfirm(const std::string& url) override
    {
        Note("OnCookieReceiveConfirm", {url});
        // The kernel does not see this 1 as it stands: row 5 expects 65535, the bits of a 16-bit
        // -1. The JavaScript confirmation also returns 1, but row 2 expects a plain 1.
        return 1;
    }
    void OnKeyIndicatorUpdate() override { Note("OnKeyIndicatorUpdate"); }
    void OnCurrentURL(const std::string& url) override { Note("OnCurrentURL", {url}); }
    void OnPageTitle(const std::string& t) override { Note("OnPageTitle", {t}); }
    void OnAddHTTPLog(const std::string& t, long type) override { Note("OnAddHTTPLog", {t, N(type)}); }
    void OnContentsProgressState(long s) override { Note("OnContentsProgressState", {N(s)}); }
    void OnBrowserError(long type, long id, const std::string& url) override
    {
        Note("OnBrowserError", {N(type), N(id), url});
    }
    void OnSSLState(long s) override { Note("OnSSLState", {N(s)}); }
    void OnTelTo(const std::string& n) override { Note("OnTelTo", {n}); }
    void OnMailTo(const std::string& to, const std::string& cc, const std::string& s, const std::string& b) override
    {
        Note("OnMailTo", {to, cc, s, b});
    }
    long OnServerCertificationConfirm(long h) override
    {
        Note("OnServerCertificationConfirm", {N(h)});
        return 2;
    }
    void OnAdjustCommOverloadEnd(long s) override { Note("OnAdjustCommOverloadEnd", {N(s)}); }
    void OnCaptureFinished(long s, long t) override { Note("OnCaptureFinished", {N(s), N(t)}); }
    long OnHTTPAuthentication(plat::BSTR* user, plat::BSTR* password) override
    {
        // The two slots get different texts so that a swap on the way to the kernel would show:
        // row 18 expects "0:me:pw", the return value followed by user and password.
        Note("OnHTTPAuthentication");
        *user = plat::BstrAlloc(u"me");
        *password = plat::BstrAlloc(u"pw");
        return 0;
    }
    void OnSoftkeyCaption(long id, const std::string& c) override { Note("OnSoftkeyCaption", {N(id), c}); }
    // The answer is a plain string here, while the kernel receives it in a string slot. For
    // "f.zip" row 20 expects "/d/f.zip" there.
    std::string GetDownloadPath(const std::string& name) override
    {
        Note("GetDownloadPath", {name});
        return "/d/" + name;
    }
    void OnFileDownloadStatus(const std::string& f, long d, long t) override
    {
        Note("OnFileDownloadStatus", {f, N(d), N(t)});
    }
    void OnFileDownloadEnd(const std::string& f, long s) override { Note("OnFileDownloadEnd", {f, N(s)}); }
    void OnCurrentFocusedControl(long h) override { Note("OnCurrentFocusedControl", {N(h)}); }
    void OnVibrateMode(long on) override { Note("OnVibrateMode", {N(on)}); }
    void OnNxStyleState(long s) override { Note("OnNxStyleState", {N(s)}); }
    void OnAnchorEvent(long type, const std::string& p) override { Note("OnAnchorEvent", {N(type), p}); }
    void OnAddLog(const std::string& url, const std::string& log) override { Note("OnAddLog", {url, log}); }
    void OnFlashError(long id, long level) override { Note("OnFlashError", {N(id), N(level)}); }
    void OnStartFlashInputText(const std::string& t, long l, long m, long f) override
    {
        Note("OnStartFlashInputText", {t, N(l), N(m), N(f)});
    }
    void OnPDFSearchResult(long r) override { Note("OnPDFSearchResult", {N(r)}); }
    long OnPDFPassword(plat::BSTR* password) override
    {
        Note("OnPDFPassword");
        *password = plat::BstrAlloc(u"pdfpw");
        return 0;
    }
    // The slot works in both directions: it arrives holding one address and leaves holding
    // another. Recording the old content before replacing it lets row 37 check both directions,
    // and a null slot is recorded as "no slot" instead of being read.
    bool OnLoadLocalDDF(const std::string& ddf, plat::BSTR* pdf) override
    {
        Note("OnLoadLocalDDF", {ddf, pdf ? plat::WideToAnsi(plat::BstrView(*pdf)) : "no slot"});
        if (pdf) {
            // The incoming string has to be released before the slot is overwritten, as its only
            // pointer here would be lost. It must also come after the note above, which still
            // reads it.
            plat::BstrFree(*pdf);
            *pdf = plat::BstrAlloc(u"local.pdf");
        }
        // Row 37 expects this true to reach the kernel as 65535.
        return true;
    }
    void ReleaseKeyVisuals() override { Note("ReleaseKeyVisuals"); }
    void OnFeedbackKey(uint32_t vk, bool pressed) override { Note("OnFeedbackKey", {N(vk), N(pressed)}); }
    void OnAddNewWindow(long id, const std::string& t, const std::string& u) override
    {
        Note("OnAddNewWindow", {N(id), t, u});
    }
    void OnDeleteWindow(long id) override { Note("OnDeleteWindow", {N(id)}); }
    void OnChangeActiveWindow(long id) override { Note("OnChangeActiveWindow", {N(id)}); }
    void OnWindowCountOver(int32_t* action, int32_t* window) override
    {
        // Both values are noted before they are overwritten, so the record shows what the kernel
        // passed in. A null slot is recorded as -99, which keeps it apart from the 5 and 6 that
        // row 42 sends.
        Note("OnWindowCountOver", {N(action ? *action : -99), N(window ? *window : -99)});
        if (action)
            *action = 1;
        if (window)
            *window = 7;
    }
    void OnWindowURL(long id, const std::string& t, const std::string& u) override
    {
        Note("OnWindowURL", {N(id), t, u});
    }
    void OnWindowReplace(long o, long n) override { Note("OnWindowReplace", {N(o), N(n)}); }
    void OnDefaultWindow() override { Note("OnDefaultWindow"); }
    void OnBrowserCordinate(long w, long h, long a) override { Note("OnBrowserCordinate", {N(w), N(h), N(a)}); }
    void OnStartFlashInputTextUTF8(long p, long l, long m, long f) override
    {
        // The text arrives as a number, not as a pointer, and the address table turns its 32-bit
        // form back into one. The bytes are copied into the record during the call, so the
        // comparison later does not need the address to remain valid.
        const char* text = plat::AddressResolveAs<const char>(static_cast<int32_t>(p));
        Note("OnStartFlashInputTextUTF8", {text ? text : "no text", N(l), N(m), N(f)});
    }
    bool OnCommand(plat::WParam wParam, plat::LParam lParam) override
    {
        // Some kernel notices reach the view as posted commands instead of handler calls. Those in
        // this range are recorded and swallowed, so the base class never acts on them; the table
        // expects 32898, 32899 and 32900 from events 33, 35 and 31. Other commands keep their
        // normal handling.
        if (wParam >= sk3::IDC_NOTIFY_NEED_SEARCH && wParam <= sk3::IDC_NOTIFY_DISP_STATE_CHANGED) {
            Note("Command", {N(static_cast<long>(wParam))});
            return true;
        }
        return CSK3CNTView::OnCommand(wParam, lParam);
    }
};

// Swaps in the recording view through the application's own factory method, so the rest of the
// start runs as it does for TestApp.
class RoutingApp : public TestApp {
protected:
    std::unique_ptr<plat::ui::View> MakeView() override { return std::make_unique<RecordingView>(); }
};

class EventRoutingTest : public ViewTest {
protected:
    // Starts the program on the fake kernel with the recording view. The fixture's Start() cannot
    // serve here because it creates a plain TestApp. A failed assertion leaves only this method,
    // not the test that called it.
    void StartRecording()
    {
        app = std::make_unique<RoutingApp>();
        app->install = SystemPath("install");
        app->handset = "FAKE";
        app->SetArguments({});
        ASSERT_TRUE(app->InitInstance());
        plat::LoopRunUntilIdle(5000);
        ASSERT_TRUE(View().IsBrowserRunning());
        // The start itself raises events, and dropping them leaves the first row with an empty
        // list.
        g_calls.clear();
    }
    // A page of its own title and script, and the handset "REAL" with a kernel of the build.
    std::string AddRealHandset()
    {
        const std::string page = native_ + "/page.html";
        {
            // The inner block closes the stream, and so writes the page out, before any kernel can
            // open it.
            std::ofstream out(page);
            out << "<html><head><title>Real page</title></head><body>"
                   "<script>alert(\"from the page\");</script><p>text</p></body></html>";
        }
        const std::string kernel =
            plat::SystemPathFromNative(std::string(NEXASIM_TEST_BIN) + "/nexasim_0702.dll").value_or("");
        // A fatal assertion cannot be used in a function that returns a value, so a path that
        // cannot be converted is reported here and the method carries on with an empty kernel
        // name.
        EXPECT_FALSE(kernel.empty());
        AddHandset("REAL", kernel, 165, 0);
        return page;
    }
    void RunUntilPageDone()
    {
        // Both conditions are needed: before the load begins the view may already report that it
        // is not loading, while the title is still empty. After 100 rounds the wait ends without a
        // failure of its own, and the caller's checks have to notice.
        for (int i = 0; i < 100 && (View().IsLoading() || View().GetPageTitle().empty()); ++i)
            plat::LoopRunUntilIdle(100);
    }
};

// One event with what it should cause on both sides. The table fills the fields by position, so
// their order matters.
struct Row {
    // Labels the row for failure messages, for the coverage count and for picking out the posted
    // notices. It does not select the callback; the function in raise does that.
    int dispid;
    // Raises the event through the kernel's callback slot; answers what the kernel got.
    std::function<std::string(const TCallbackProcs&, TCallbackUser)> raise;
    std::vector<std::string> calls;  // what the view saw, in order
    std::string kernelGot;           // the slot's answer and what the kernel's slots hold
};

// A null string becomes "null", so a slot that nobody filled can be told from one that holds an
// empty text.
std::string Text(TAbiBstr b) { return b ? plat::WideToAnsi(plat::BstrView(b)) : "null"; }
// Reads an answer slot and releases it, as the kernel side owns what it was given. The text is
// copied before the string is freed, and the slot is cleared so that it cannot be used again by
// mistake.
std::string Take(TAbiBstr& b)
{
    std::string t = Text(b);
    plat::BstrFree(b);
    b = nullptr;
    return t;
}

// Runs all rows one after another in a single program start, so a row must not leave the view in a
// state that changes a later one.
TEST_F(EventRoutingTest, EveryKernelEventReachesItsHandlerWithItsArgumentsAndAnswer)
{
    StartRecording();
    using P = const TCallbackProcs&;
    using U = TCallbackUser;
    // Callbacks without a result are written as a comma expression, (call, std::string()), which
    // makes the call and then yields the empty text that the row expects. An empty list of calls
    // is a check too: the event must not reach any recorded handler.
    const std::vector<Row> rows = {
        {1, [](P p, U u) { return N(p.NotifyShowMessageBox(u, "msg", "ttl", 3)); }, {"OnShowMessageBox(msg,ttl,3)"}, "6"},
        {2, [](P p, U u) { return N(p.NotifyJavaScriptConfirm(u, "sure?")); }, {"OnJavaScriptConfirm(sure?)"}, "1"},
        {3, [](P p, U u) { return (p.NotifyJavaScriptAlert(u, "hey"), std::string()); }, {"OnJavaScriptAlert(hey)"}, ""},
        {4,
         [](P p, U u) {
             TAbiBstr out = nullptr;
             p.NotifyJavaScriptPrompt(u, "name?", "bob", &out);
             return Take(out);
         },
         {"OnJavaScriptPrompt(name?,bob)"},
         "typed"},
        {5, [](P p, U u) { return N(p.NotifyCookieRecieveConfirm(u, "http://c/")); }, {"OnCookieReceiveConfirm(http://c/)"}, "65535"},
        {6, [](P p, U u) { return (p.NotifyKeyIndicatorUpdate(u), std::string()); }, {"OnKeyIndicatorUpdate()"}, ""},
        {7, [](P p, U u) { return (p.NotifyCurrentURL(u, "http://a/"), std::string()); }, {"OnCurrentURL(http://a/)"}, ""},
        {8, [](P p, U u) { return (p.NotifyAddHTTPLog(u, "GET /", 2), std::string()); }, {"OnAddHTTPLog(GET /,2)"}, ""},
        {9, [](P p, U u) { return (p.NotifyContentsProgressState(u, 1), std::string()); }, {"OnContentsProgressState(1)"}, ""},
        {10, [](P p, U u) { return (p.NotifyBrowserError(u, 2, 42, "http://e/"), std::string()); }, {"OnBrowserError(2,42,http://e/)"}, ""},
        {11, [](P p, U u) { return (p.NotifySSLState(u, 3), std::string()); }, {"OnSSLState(3)"}, ""},
        {12, [](P p, U u) { return (p.NotifyTelTo(u, "0123"), std::string()); }, {"OnTelTo(0123)"}, ""},
        {13, [](P p, U u) { return (p.NotifyMailTo(u, "to", "cc", "sub", "body"), std::string()); }, {"OnMailTo(to,cc,sub,body)"}, ""},
        {14, [](P p, U u) { return N(p.NotifyServerCertificationConfirm(u, 77)); }, {"OnServerCertificationConfirm(77)"}, "2"},
        {15, [](P p, U u) { return (p.NotifyAdjustCommOverloadEnd(u, 4), std::string()); }, {"OnAdjustCommOverloadEnd(4)"}, ""},
        {16, [](P p, U u) { return (p.NotifyCaptureFinished(u, 0, 9), std::string()); }, {"OnCaptureFinished(0,9)"}, ""},
        {17, [](P p, U u) { return (p.NotifyPageTitle(u, "Title"), std::string()); }, {"OnPageTitle(Title)"}, ""},
        {18,
         [](P p, U u) {
             TAbiBstr user = nullptr, password = nullptr;
             // The return value and both slots are joined into one text, so one comparison covers
             // all three.
             const int32_t r = p.NotifyHTTPAuthentication(u, &user, &password);
             return N(r) + ":" + Take(user) + ":" + Take(password);
         },
         {"OnHTTPAuthentication()"},
         "0:me:pw"},
        {19, [](P p, U u) { return (p.NotifySetSoftkeyCaption(u, 1, "Menu"), std::string()); }, {"OnSoftkeyCaption(1,Menu)"}, ""},
        {20,
         [](P p, U u) {
             TAbiBstr path = nullptr;
             p.NotifyFileDownload(u, "f.zip", &path);
             return Take(path);
         },
         {"GetDownloadPath(f.zip)"},
         "/d/f.zip"},
        {21, [](P p, U u) { return (p.NotifyFileDownloadStatus(u, "f.zip", 10, 20), std::string()); }, {"OnFileDownloadStatus(f.zip,10,20)"}, ""},
        {22, [](P p, U u) { return (p.NotifyFileDownloadEnd(u, "f.zip", 1), std::string()); }, {"OnFileDownloadEnd(f.zip,1)"}, ""},
        {23, [](P p, U u) { return (p.NXHTMLExt_NotifyCurrentFocusedControl(u, 4242), std::string()); }, {"OnCurrentFocusedControl(4242)"}, ""},
        {24, [](P p, U u) { return (p.NXHTMLExt_NotifyVibrateMode(u, 1), std::string()); }, {"OnVibrateMode(1)"}, ""},
        {25, [](P p, U u) { return (p.NXHTMLExt_NotifyNxStyleState(u, 2), std::string()); }, {"OnNxStyleState(2)"}, ""},
        {26, [](P p, U u) { return (p.NXHTMLExt_NotifyAnchorEvent(u, 5, "app=x"), std::string()); }, {"OnAnchorEvent(5,app=x)"}, ""},
        {27, [](P p, U u) { return (p.NXHTMLExt_NotifyAddLog(u, "http://l/", "line"), std::string()); }, {"OnAddLog(http://l/,line)"}, ""},
        {28, [](P p, U u) { return (p.NXHTMLExt_NotifyFlashError(u, 14, 1), std::string()); }, {"OnFlashError(14,1)"}, ""},
        {29, [](P p, U u) { return (p.NXHTMLExt_NotifyStartFlashInputText(u, "abc", 3, 16, 2), std::string()); }, {"OnStartFlashInputText(abc,3,16,2)"}, ""},
        {30, [](P p, U u) { return (p.PDF_NotifySearchResult(u, 3), std::string()); }, {"OnPDFSearchResult(3)"}, ""},
        {31, [](P p, U u) { return (p.PDF_NotifyDispStateChanged(u), std::string()); }, {"Command(32900)"}, ""},
        {32, [](P p, U u) { return (p.PDF_NotifyDataStateChanged(u), std::string()); }, {}, ""},
        {33, [](P p, U u) { return (p.PDF_NotifyNeedSearch(u), std::string()); }, {"Command(32898)"}, ""},
        {34,
         [](P p, U u) {
             TAbiBstr password = nullptr;
             const int32_t r = p.PDF_NotifyPDFPassword(u, &password);
             return N(r) + ":" + Take(password);
         },
         {"OnPDFPassword()"},
         "0:pdfpw"},
        {35, [](P p, U u) { return (p.PDF_NotifySplashDisplayed(u), std::string()); }, {"Command(32899)"}, ""},
        {36,
         [](P p, U u) {
             TAbiBstr path = nullptr;
             p.PDF_NotifyGetTemporaryPath(u, &path);
             // The folder depends on the machine, so the row compares it here and returns a fixed
             // word. The expected path takes the same trip through wide text and back, so that the
             // conversion cannot make equal paths differ. The view is not asked, hence the empty
             // list.
             return std::string(Take(path) == plat::WideToAnsi(plat::AnsiToWide(sk3::GetTemporaryPDFFolder())) ? "work folder" : "other");
         },
         {},
         "work folder"},
        {37,
         [](P p, U u) {
             // The slot starts with a string of its own because the handler reads, frees and
             // replaces it. Take() then releases the replacement.
             TAbiBstr pdf = plat::BstrAlloc(u"http://p/a.pdf");
             const int32_t r = p.PDF_NotifyLoadLocalDDF(u, "C:/x/a.ddf", &pdf);
             return N(r) + ":" + Take(pdf);
         },
         {"OnLoadLocalDDF(C:/x/a.ddf,http://p/a.pdf)"},
         "65535:local.pdf"},
        {38, [](P p, U u) { return (p.NXHTMLExt_NotifyFeedbackKeyEvent(u, 116, 1), std::string()); }, {"OnFeedbackKey(116,1)"}, ""},
        {38, [](P p, U u) { return (p.NXHTMLExt_NotifyFeedbackKeyEvent(u, -1, 1), std::string()); }, {"ReleaseKeyVisuals()"}, ""},
        {39, [](P p, U u) { return (p.NXHTMLExt_NotifyAddNewWindow(u, 3, "T", "http://w/"), std::string()); }, {"OnAddNewWindow(3,T,http://w/)"}, ""},
        {40, [](P p, U u) { return (p.NXHTMLExt_NotifyDeleteWindow(u, 3), std::string()); }, {"OnDeleteWindow(3)"}, ""},
        {41, [](P p, U u) { return (p.NXHTMLExt_NotifyChangeActiveWindow(u, 2), std::string()); }, {"OnChangeActiveWindow(2)"}, ""},
        {42,
         [](P p, U u) {
             // Unlike start values and answers prove both directions: 5 and 6 must reach the
             // handler, and 1 and 7 must come back.
             int32_t action = 5, window = 6;
             p.NXHTMLExt_NotifyWindowCountOver(u, &action, &window);
             return N(action) + ":" + N(window);
         },
         {"OnWindowCountOver(5,6)"},
         "1:7"},
        {43,
         [](P p, U u) {
             // No recorded handler is expected here, and the 3 must come back untouched.
             int32_t action = 3;
             p.NXHTMLExt_NotifyWindowClose(u, &action);
             return N(action);
         },
         {},
         "3"},
        {44, [](P p, U u) { return (p.NXHTMLExt_NotifyWindowURL(u, 2, "T2", "http://v/"), std::string()); }, {"OnWindowURL(2,T2,http://v/)"}, ""},
        {45, [](P p, U u) { return (p.NXHTMLExt_NotifyWindowReplace(u, 2, 9), std::string()); }, {"OnWindowReplace(2,9)"}, ""},
        {46, [](P p, U u) { return (p.NXHTMLExt_NotifyDefaultWindow(u), std::string()); }, {"OnDefaultWindow()"}, ""},
        {47, [](P p, U u) { return (p.NXHTMLExt_NotifyBrowserCordinate(u, 240, 320, 0x10006), std::string()); }, {"OnBrowserCordinate(240,320,65542)"}, ""},
        {48, [](P p, U u) { return (p.NXHTMLExt_NotifyStartFlashInputTextUTF8(u, "あ", 3, 8, 1), std::string()); }, {"OnStartFlashInputTextUTF8(あ,3,8,1)"}, ""},
    };
    // A set, because event 38 has two rows: key 116 goes to OnFeedbackKey, while -1 goes to
    // ReleaseKeyVisuals. The 49 rows therefore count as 48 events.
    std::set<int> covered;
    for (const Row& row : rows) {
        // Every row fails at the same source lines, so the trace is what tells which event went
        // wrong.
        SCOPED_TRACE("event " + std::to_string(row.dispid));
        covered.insert(row.dispid);
        g_calls.clear();
        const FakeKernelState& k = FakeKernel();
        const std::string got = row.raise(k.procs, k.user);
        // Posted notices are handled only after the kernel's callback has returned.
        if (row.dispid == 31 || row.dispid == 33 || row.dispid == 35) {
            // A handler called directly from inside the callback would already have left an entry
            // at this point.
            EXPECT_TRUE(g_calls.empty());
        }
        // Running the loop before comparing brings in the posted commands, and for the other rows
        // it also reveals any extra call that arrives late.
        plat::LoopRunUntilIdle(5000);
        EXPECT_EQ(g_calls, row.calls);
        EXPECT_EQ(got, row.kernelGot);
    }
    // Catches a row that was dropped or given a number already in use, which the loop itself would
    // not notice.
    EXPECT_EQ(covered.size(), 48u);
}

// The same view in front of a real kernel: the events a page causes by
// itself arrive with the page's own texts.
TEST_F(EventRoutingTest, ARealKernelsPageEventsReachTheView)
{
    const std::string page = AddRealHandset();
    app = std::make_unique<RoutingApp>();
    app->install = SystemPath("install");
    app->handset = "REAL";
    app->SetArguments({"file://" + page});
    // Cleared before the start, unlike in StartRecording(), because the events of the start are
    // part of what is checked here.
    g_calls.clear();
    ASSERT_TRUE(app->InitInstance());
    // Matches a whole recorded text at any position, so this test says nothing about order or
    // about further calls in between.
    const auto saw = [](const std::string& call) {
        return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end();
    };
    // The kernel loads on its own loop: run it until the page is done.
    for (int i = 0; i < 100 && !saw("OnContentsProgressState(1)"); ++i)
        plat::LoopRunUntilIdle(100);
    ASSERT_TRUE(View().IsBrowserRunning());
    const std::string url = "file://" + page;
    // Window 1 is first announced with empty title and address, and OnWindowURL supplies both
    // later. The page's alert opens no dialog in this test, since the recording view only notes
    // it.
    for (const std::string& call :
         {std::string("OnAddNewWindow(1,,)"), std::string("OnChangeActiveWindow(1)"), std::string("OnVibrateMode(0)"),
          std::string("OnCurrentFocusedControl(0)"), std::string("ReleaseKeyVisuals()"),
          std::string("OnContentsProgressState(0)"), std::string("OnSSLState(1)"), std::string("OnKeyIndicatorUpdate()"),
          std::string("OnPageTitle(Real page)"), "OnWindowURL(1,Real page," + url + ")", "OnCurrentURL(" + url + ")",
          std::string("OnContentsProgressState(1)")})
        EXPECT_TRUE(saw(call)) << call << " in " << ::testing::PrintToString(g_calls);
    // Only the start of the text is compared, up to the comma after the address, because the
    // wording of the log line is left open.
    EXPECT_TRUE(std::any_of(g_calls.begin(), g_calls.end(),
                            [&](const std::string& c) { return c.rfind("OnAddLog(" + url + ",", 0) == 0; }));
}

// Uses the ordinary view, so the page's alert opens a real dialog and the tabs are filled by the
// program's own handlers.
TEST_F(EventRoutingTest, ARealKernelsWindowIsATabWithItsPage)
{
    const std::string page = AddRealHandset();
    // The page's alert is the simulator's dialog; its user presses OK.
    std::vector<std::string> shown;
    (void)plat::ui::DialogSetShownHook([&shown](plat::ui::Dialog& dialog) {
        // The local list hides the fixture's member of the same name, which records message boxes.
        // OK is posted and not sent, so it is handled after this hook has returned.
        shown.push_back(dialog.Template().caption + ": " + dialog.Template().controls.at(0).text);
        (void)plat::MessagePost(dialog.GetSafeHandle(), plat::msg::Command, plat::ui::IDOK, 0);
    });
    // The hook has to be in place before this call, as the page may run its script during the
    // start and the dialog would then wait for an answer.
    Start({"file://" + page}, "REAL");
    RunUntilPageDone();
    (void)plat::ui::DialogSetShownHook(nullptr);
    // Comparing the whole list also requires that the alert came up exactly once. The hook is
    // already removed by now, because it refers to the local list and must not outlive it.
    EXPECT_EQ(shown, std::vector<std::string>{"JavaScript Alert: from the page"});
    auto& view = dynamic_cast<sk3::CSK3CNTView&>(View());
    ASSERT_EQ(view.GetTabs().GetTabCount(), 1);
    sk3::CBrowserTabItem item;
    ASSERT_TRUE(view.GetTabs().GetTabInfo(0, item));
    EXPECT_EQ(item.m_strTitle, "Real page");
    EXPECT_EQ(item.m_strURL, "file://" + page);
    // The address is wider than a tab: the caption is its start.
    ASSERT_GT(item.m_strCaption.size(), 3u);
    EXPECT_EQ(item.m_strCaption.substr(item.m_strCaption.size() - 3), "...");
    EXPECT_EQ(item.m_strURL.rfind(item.m_strCaption.substr(0, item.m_strCaption.size() - 3), 0), 0u);
    EXPECT_EQ(view.GetTabs().GetSelectedTab(), 0);
    EXPECT_EQ(view.GetStatusIndicator().GetVibrateMark(), 0);
    EXPECT_EQ(view.GetStatusIndicator().GetAttributeMarks(), (std::array<int, 4>{0, 1, 0, 0}))
        << "a page without display attributes shows the default marks";
}

}  // namespace
