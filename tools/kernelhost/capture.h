// kernelhost --capture: the kernel window's pixels as a PNG file.
#pragma once

#include <string>

#include "platform/loop/window.h"

namespace kernelhost {

// Writes the kernel window (the host window's first child; the host window
// itself when the kernel made none) as PNG. False with a message on stderr.
bool CaptureKernelWindow(plat::WindowHandle host, const std::string& path);

}  // namespace kernelhost
