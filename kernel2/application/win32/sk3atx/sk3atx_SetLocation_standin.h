// Stand-in for the host's SetLocation handling until it is built: the
// overload measurement opens its page through it.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Opens the URL in the main window; with reloadIfSame a URL equal to the
// main window's current one reloads it.
void KernelHost_SetLocation(const char* url, tova_bool reloadIfSame);

}  // namespace tova2
