// Core library: start and end of the whole library over the core heap area.
#include "tova/libcrypt/tova_random.h"
#include "tova/libjs/tova_js_libstart.h"
#include "tova/libtova/i18n/tova_charsetlib.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

// Starts the parts in a fixed order, hook, heap, random numbers, strings, character sets, and ends
// them in the reverse. A step that fails undoes the ones before it, so after a false return there
// is nothing left to finalize.
tova_bool tova_lib_initialize(void* area, int32_t length)
{
    if (!LibStartHook_Initialize())
        return tova_false;
    if (!tova_std_memory_initialize(area, length)) {
        LibStartHook_Finalize();
        return tova_false;
    }
    RandomLib_Initialize();
    FixedString_Initialize();
    if (!CharSetLib_Initialize()) {
        FixedString_Finalize();
        RandomLib_Finalize();
        tova_std_memory_finalize();
        LibStartHook_Finalize();
        return tova_false;
    }
    return tova_true;
}

void tova_lib_finalize()
{
    CharSetLib_Finalize();
    FixedString_Finalize();
    RandomLib_Finalize();
    tova_std_memory_finalize();
    LibStartHook_Finalize();
}

tova_bool Tova_Initialize()
{
    // The same two steps run again inside tova_lib_initialize; no heap is started here.
    FixedString_Initialize();
    return CharSetLib_Initialize();
}

void Tova_Finalize() {}
