// Second-line host layer: what the host object and the tests use of the
// platform peers beside the peers themselves (those are declared for the core
// in the first line's base header, kernel/tova/libtova/tova_base.h).
#pragma once

#include "common/kernel_abi.h"
#include "tova/libtova/tova_base.h"

// Debug procedures: each takes one NUL-terminated text; the print peers
// answer what the procedure answers. Any may be nil.
using TTova2DebugTextProc = int (*)(const char* text);
SK3ATX_EXPORT void tovaDebugLogDebugProc(TTova2DebugTextProc print, TTova2DebugTextProc print2,
                                         TTova2DebugTextProc assertion);
