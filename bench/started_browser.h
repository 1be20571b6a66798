// The kernel started once per benchmark program over the recording test host.
#pragma once

#include <chrono>
#include <string>

#include "common/kernel_exports.h"
#include "platform/loop/loop.h"
#include "sk3atx_host_test.h"
#include "tova/libwww/layout/tova_layout.h"

// Whether the browser runs; the first call starts it and lets it settle.
inline bool StartedBrowser()
{
    static const bool started = [] {
        if (StartRecordedBrowser() != 0)
            return false;
        BrowserTest_RunUntilIdle();
        return true;
    }();
    return started;
}

// The root pane's layout of the started browser's window.
inline const TPageLayout* StartedBrowserLayout()
{
    return GetGlueBrowserWindow()->fCoreWindow->fRootPane.fPage.fPageLayout;
}

// The load has ended (the host heard it) and the new page's view is painted.
inline bool StartedBrowserPageDone()
{
    bool ended = false;
    for (const HostCall& call : RecordingHost::Get().calls)
        ended = ended || (call.slot == 9 && call.args[0] == "1");
    const TPageLayout* layout = StartedBrowserLayout();
    return ended && layout && (layout->fFlags & TOVA_LAYOUT_VIEW_CURRENT);
}

// Loads the page until it is done or `limit` seconds are up: the seconds it
// took, -1 when it did not end.
inline double StartedBrowserLoad(const std::string& url, double limit)
{
    RecordingHost::Get().Clear();
    const auto start = std::chrono::steady_clock::now();
    SetLocation(url.c_str());
    double seconds = 0;
    while (!StartedBrowserPageDone() && seconds < limit) {
        (void)plat::LoopRunUntilIdle(10);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return StartedBrowserPageDone() ? seconds : -1;
}
