// Front end: how the main loop, focus navigation and the UI event router report a failed check.
//
// Each check reports its own expression text through the kernel's assertion
// peer and execution goes on, as on the handset.
#pragma once

#include "tova/libtova/tova_base.h"

#define SK_CHECK(cond, text)                                                     \
    do {                                                                         \
        if (!(cond))                                                             \
            tovaDebugAssertFailPeer((text), __FILE__, __LINE__, nullptr, nullptr); \
    } while (0)
