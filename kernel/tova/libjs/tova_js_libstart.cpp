// Script engine: start and end hooks of the core library.
#include "tova/libjs/tova_js_libstart.h"

namespace {

// The engine keeps nothing of its own at library start yet.
tova_bool LibStartHook_Prepare() { return tova_true; }

}  // namespace

tova_bool LibStartHook_Initialize() { return LibStartHook_Prepare(); }

void LibStartHook_Finalize() {}
