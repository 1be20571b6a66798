// Script engine: the hook the core library runs first at start and last at end.
#pragma once

#include "tova/libtova/tova_base.h"

// Prepares the script engine's share of the core library; true when it may go on.
tova_bool LibStartHook_Initialize();
void LibStartHook_Finalize();
