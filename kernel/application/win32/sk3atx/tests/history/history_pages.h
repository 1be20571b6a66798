// Pages and helpers of the history tests: tall pages to scroll, the paths a
// page server was asked for since the test last looked, and a wait until the
// browser rests.
#pragma once

#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "platform/loop/loop.h"
#include "platform/sys/time.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_pane.h"

// Runs the loop until the browser has nothing left to load or to ask (for a
// while on end); false when it still had after 15 seconds.
inline bool SettleBrowser()
{
    const uint32_t start = plat::TickCount();
    int32_t quiet = 0;
    while (plat::TickCount() - start < 15000) {
        (void)plat::LoopRunFor(10);
        TBrowser* browser = GetGlueBrowser();
        const bool busy = TBrowser_NumOfProgressingWindows(browser) > 0 || TBrowser_CommandNum(browser) > 0;
        quiet = busy ? 0 : quiet + 1;
        if (quiet >= 20)
            return true;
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
