// Character-set library: start and end with the core library.
#include "tova/libtova/i18n/tova_charsetlib.h"

// The port's own start and end hooks of the character-set library; this port
// needs nothing at either point.
tova_bool I18NCustom_Start() { return tova_true; }

void I18NCustom_End() {}

// The built-in tables are constant data and need no preparation.
tova_bool CharSetLib_Initialize() { return I18NCustom_Start(); }

void CharSetLib_Finalize() { I18NCustom_End(); }
