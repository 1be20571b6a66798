// The kernel started once per benchmark program over the recording test host.
#pragma once

#include "sk3atx_host_test.h"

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
