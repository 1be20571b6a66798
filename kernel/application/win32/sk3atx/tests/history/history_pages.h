// Pages and helpers of the history tests: tall pages to scroll, the paths a
// page server was asked for since the test last looked, and a wait until the
// browser rests.
#pragma once

#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "platform/loop/loop.h"
#include "sk3atx_host_test.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_pane.h"

// Runs the loop until the browser has nothing left to load or to ask, no
// work of its own armed and no download on its way to the host (a card's
// goes on by the host window's timer); false when it still had after many
// turns. The wait ends on that state itself rather than on a stretch of
// quiet time, and its limit counts turns of the loop, not the clock: on a
// loaded machine a load may take long but still comes.
inline bool SettleBrowser()
{
    for (int turn = 0; turn < 1500; ++turn) {
        BrowserTest_RunUntilIdle();
        TBrowser* browser = GetGlueBrowser();
        const bool busy = TBrowser_NumOfProgressingWindows(browser) > 0 || TBrowser_CommandNum(browser) > 0 ||
                          GetGlueBrowserMain()->fTimer != 0 || GetBrowserGlue()->fDownload.fHelperStream != 0;
        if (!busy)
            return true;
        (void)plat::LoopRunFor(10);
    }
    return false;
}

// The root pane's frame at the index, none past the last.
inline TBrowserPane* RootFrame(int index)
{
    TBrowserPane* frame = GetGlueBrowserRootPane()->fFirstChild;
    for (; frame && index > 0; --index)
        frame = frame->fNextSibling;
    return frame;
}

// The path of the page a root pane shows, "(none)" without one.
inline std::string ShownPathOf(const TBrowserPane* root)
{
    if (!root || !root->fPageContent)
        return "(none)";
    TURLStringText text(TContent_URL(root->fPageContent));
    const std::string url(text.Text(), size_t(text.Length()));
    return url.substr(url.find('/', url.find("//") + 2));
}

// The path of the page the active window's root pane shows.
inline std::string ShownPath() { return ShownPathOf(GetGlueBrowserRootPane()); }

// A page of `lines` numbered lines, each a link, so that it scrolls and has
// targets to focus.
inline std::string TallPage(const std::string& name, int lines)
{
    std::string html = "<html><head><title>" + name + "</title></head><body>";
    for (int i = 0; i < lines; ++i)
        html += "<p><a href=\"/" + name + "?" + std::to_string(i) + "\">" + name + " line " + std::to_string(i) +
                "</a></p>";
    return html + "</body></html>";
}

// The request paths the server read after the first `seen` of them, which
// becomes the number read.
inline std::vector<std::string> NewPaths(TovaTestPageServer& server, size_t* seen)
{
    const std::vector<std::string> requests = server.Requests();
    std::vector<std::string> paths;
    for (size_t i = *seen; i < requests.size(); ++i) {
        const size_t space = requests[i].find(' ');
        paths.push_back(requests[i].substr(space + 1, requests[i].find(' ', space + 1) - space - 1));
    }
    *seen = requests.size();
    return paths;
}
