// A location set while the tank refuses memory, as after a page that filled it.
#pragma once

#include "sk3atx_host_test.h"

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"

namespace fulltank {

// The browser whose shown page the tank waits on while a location is set.
inline const TBrowser*& Held()
{
    static const TBrowser* held = nullptr;
    return held;
}

// The tank stays full for as long as the shown page keeps its memory.
inline tova_bool FullUntilCleared() { return Held() && Held()->fClearAtNextLoad ? tova_true : tova_false; }

// Sets the location while `full` refuses the tank's memory; with
// FullUntilCleared the shown page is first told to let its memory go at
// the next load.
inline void SetLocationOnFullTank(TBrowser* browser, const char* url, tova_memory_fail_proc full = FullUntilCleared)
{
    if (full == FullUntilCleared)
        TBrowser_RecoverMemoryAtNextLoad(browser);
    Held() = browser;
    tova_std_memory_debug_set_fail_proc(full);
    SetLocation(url);
    tova_std_memory_debug_set_fail_proc(nullptr);
    Held() = nullptr;
}

}  // namespace fulltank
