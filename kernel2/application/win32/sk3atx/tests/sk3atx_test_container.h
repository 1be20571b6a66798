// The control's window as the kernel tests stand it in: one headless
// 240 x 320 window of the program, made on first use.
#pragma once

#include "platform/loop/window.h"

#include <cstdlib>

inline plat::WindowHandle TestContainer()
{
    static plat::WindowHandle window = 0;
    if (!window) {
        setenv("NEXASIM_DISPLAY", "headless", 1);
        (void)plat::WindowClassAdd("Kernel2TestHost", plat::WindowDefaultProcedure);
        plat::CreateInfo info;
        info.className = "Kernel2TestHost";
        info.rect = plat::Rect{0, 0, 240, 320};
        info.visible = true;
        window = plat::WindowCreate(info);
    }
    return window;
}
