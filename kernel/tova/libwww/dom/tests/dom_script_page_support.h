// A page loaded in the root pane with a script, and scripts run in its
// context as a page's would be, their completion value as text.
#pragma once

#include "tova/libwww/browser/tests/browser_page_support.h"

#include <string>
#include <vector>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/dom/tests/dom_page_support.h"

class DOMScriptPageTest : public BrowserPageTest {
protected:
    // The body follows a script that makes the page's engine; a prolog (a
    // DOCTYPE) comes before the document element.
    void Open(const char* address, const char* body = "<p>p</p>", const char* prolog = "")
    {
        const std::string html =
            std::string(prolog) + "<html><body><script>var n = 1;</script>" + body + "</body></html>";
        ASSERT_TRUE(Load(html.c_str(), nullptr, address));
        RunWindow();
        fScripts = fRoot->fScriptContext;
        ASSERT_NE(fScripts, nullptr);
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowser_CommandDrop(&fBrowser, command);
    }
    std::string Run(const char* source) { return DOMPageRun(fScripts, source); }
    // The server's /top.html shown with the page of its frame, both over
    // HTTP; scripts run in the top page.
    void ShowWithFrame(PageServer& server)
    {
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
        ASSERT_TRUE(ShowPage(server, "/top.html", 2));
        for (int i = 0; i < 50; ++i)
            RunBrowser();
        fScripts = fRoot->fScriptContext;
        ASSERT_NE(fScripts, nullptr);
        ASSERT_NE(fRoot->fFirstChild, nullptr);
    }
    // A script and the text of its completion value.
    struct ScriptRow {
        const char* fSource;
        const char* fResult;
    };
    // What goes on between two rows' scripts.
    enum class Between { kWindowSteps, kNothing };
    // Each row's script run in turn; by default the window steps after each,
    // as between a page's scripts.
    template <size_t N>
    void ExpectScripts(const ScriptRow (&rows)[N], Between between = Between::kWindowSteps)
    {
        for (const ScriptRow& row : rows) {
            SCOPED_TRACE(row.fSource);
            EXPECT_EQ(Run(row.fSource), row.fResult);
            if (between == Between::kWindowSteps)
                RunWindow();
        }
    }
    // The page's global of the name, as a script reads it.
    bool Global(const char* name, TJSValue* out)
    {
        return TJSObject_GetCS(fScripts->fSetupThread, TJSContext_GlobalObject(fScripts->fJSContext), name, out);
    }
    // The browser's rounds on the test clock, 10 ms each, its commands dropped:
    // a page still arriving goes on parsing and its timers fire.
    void RunRounds(int32_t count)
    {
        for (int32_t step = 0; step < count; ++step) {
            TovaTestClock::Advance(10);
            (void)TBrowser_AllProgress(&fBrowser);
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
                TBrowser_CommandDrop(&fBrowser, command);
        }
    }
    // The URLs of the loads the browser was asked for since the last call.
    std::vector<std::string> Loads()
    {
        std::vector<std::string> loads;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            if (command->fType == 0 && command->u.fLoad.fRequest.fURL) {
                TURLStringText text(command->u.fLoad.fRequest.fURL);
                loads.emplace_back(text.Text(), size_t(text.Length()));
            }
            TBrowser_CommandDrop(&fBrowser, command);
        }
        return loads;
    }
    TPageScriptContext* fScripts = nullptr;
};
