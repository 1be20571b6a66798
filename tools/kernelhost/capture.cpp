// kernelhost --capture: the kernel window's pixels as a PNG file.
#include "capture.h"

#include <cstdio>

#include "platform/gfx/gfx.h"

namespace kernelhost {

// Resolves the host to one window, then passes that window's surface and rectangle to the PNG
// writer, stopping at the first step that fails.
bool CaptureKernelWindow(plat::WindowHandle host, const std::string& path)
{
    const auto children = plat::WindowChildren(host);
    // The empty test must come first, as front() needs an element.
    const plat::WindowHandle window = children.empty() ? host : children.front();
    plat::gfx::Surface* surface = plat::gfx::WindowSurface(window);
    if (!surface) {
        std::fprintf(stderr, "kernelhost: no window to capture\n");
        return false;
    }
    std::string error;
    // Surface and rectangle must both belong to the chosen window.
    if (!plat::gfx::WritePng(*surface, plat::gfx::WindowSurfaceRect(window), path, &error)) {
        std::fprintf(stderr, "kernelhost: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace kernelhost
