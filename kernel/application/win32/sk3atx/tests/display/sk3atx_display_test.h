// Display tests: what both test files of this area set on a started browser.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "platform/gfx/gfx.h"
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

// A white surface of `bits` a pixel with a memory context drawing into it.
struct WhiteCanvas {
    std::unique_ptr<plat::gfx::Surface> surface;
    plat::gfx::DrawContext dc;
    WhiteCanvas(int32_t width, int32_t height, int32_t bits = 32)
        : surface(plat::gfx::Surface::Create(width, height, bits))
    {
        dc.select(surface.get());
        plat::gfx::FillRect(dc, surface->bounds(), 0xFFFFFF);
    }
};
