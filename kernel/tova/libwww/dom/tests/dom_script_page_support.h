// A page loaded in the root pane with a script, and scripts run in its
// context as a page's would be, their completion value as text.
#pragma once

#include "tova/libwww/browser/tests/browser_page_support.h"

#include <string>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/depot/tova_depot_script.h"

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
    std::string Run(const char* source)
    {
        TJSThread* thr = TJSThread_NewFromSource(fScripts->fEngine, fScripts->fJSContext, source,
                                                 int32_t(std::strlen(source)), 1, JS_CODETYPE_EVAL, 0, false);
        if (!thr)
            return "no thread";
        for (int32_t n = 0; TJSThread_IsProgress(thr) && n < 10; ++n)
            if (TJSThread_Progress(thr, 100) == kTJSSlice_NoMemory)
                break;
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        std::string text = thr->fCType == JS_C_THROW ? "throw: " : "";
        if (const TJSString s = TJSValue_NewStringOf(&v)) {
            text += TJSString_Text(s);
            TJSString_Unlock(s);
            TJSString_AddRef(s, -1);
        }
        TJSThread_Destroy(thr);
        return text;
    }
    TPageScriptContext* fScripts = nullptr;
};
