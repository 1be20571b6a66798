// Character-set library: start and end.
#include "tova/libtova/i18n/tova_charsetlib.h"

// The built-in tables need no preparation; the custom hooks join here later.
tova_bool CharSetLib_Initialize() { return tova_true; }

void CharSetLib_Finalize() {}
