// A page loaded in the root pane with a script, and scripts run in its
// context as a page's would be, their completion value as text.
#pragma once

#include "tova/libwww/browser/tests/browser_page_support.h"

#include <string>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/dom/tests/dom_page_support.h"

class DOMScriptPageTest : public BrowserPageTest {
protected:
    // The body follows a script that makes the page's engine.
    void Open(const char* address, const char* body = "<p>p</p>")
    {
        const std::string html = std::string("<html><body><script>var n = 1;</script>") + body + "</body></html>";
        ASSERT_TRUE(Load(html.c_str(), nullptr, address));
        RunWindow();
        fScripts = fRoot->fScriptContext;
        ASSERT_NE(fScripts, nullptr);
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowser_CommandDrop(&fBrowser, command);
    }
    std::string Run(const char* source) { return DOMPageRun(fScripts, source); }
    TPageScriptContext* fScripts = nullptr;
};
