// Character-set library: its start and end with the core library.
#pragma once

#include "tova/libtova/tova_base.h"

tova_bool CharSetLib_Initialize();
void CharSetLib_Finalize();

// The port's custom hooks, run by the two above.
tova_bool I18NCustom_Start();
void I18NCustom_End();
