// Display tests: what both test files of this area set on a started browser.
#pragma once

#include <gtest/gtest.h>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "sk3atx_host_test.h"
#include "tova/libwww/browser/tova_browser.h"

// Sets the page magnification (256 is 1:1) through the core's preference set.
inline void SetMagnification(int32_t value)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_Magnification, value));
    TBrowser_SetPref(GetGlueBrowser(), &set);
    TBrowserPrefSet_Finalize(&set);
}
