// Vector-animation plug-in: the movie's script object as the page's scripts
// drive it, described for the script bridge that makes the object.
#pragma once

#include "package/tova/package/libfl3/flash_plugin.h"

// What a method or property getter answers the bridge.
enum : int32_t {
    TOVA_FLSCRIPT_NONE = 0,
    TOVA_FLSCRIPT_BOOLEAN = 2,
    TOVA_FLSCRIPT_NUMBER = 3,
    TOVA_FLSCRIPT_STRING = 4,  // a tank text the bridge takes over
    TOVA_FLSCRIPT_SCRIPT = 6,  // script text evaluated in the caller's context
};
struct TFlashLiteScriptResult {
    int32_t fKind;
    tova_bool fBoolean;
    double fNumber;
    char* fString;
    const char* fScript;
};

// Method handlers: the instance, two words not read, the arguments (texts in
// the page's character set), the result. TOVA_E_OK, TOVA_E_WOULDBLOCK
// (scripting is held) or TOVA_E_NOMEM.
using TFlashLiteScriptMethod = int32_t (*)(TFlashLitePlugin* instance, uintptr_t, uintptr_t, int32_t count,
                                           const char* const* arguments, TFlashLiteScriptResult* out);
using TFlashLiteScriptGetter = int32_t (*)(TFlashLitePlugin* instance, TFlashLiteScriptResult* out);
using TFlashLiteScriptSetter = int32_t (*)(TFlashLitePlugin* instance, const char* value);

struct TFlashLiteScriptMethodEntry {
    const char* fName;
    TFlashLiteScriptMethod fHandler;
};
struct TFlashLiteScriptPropertyEntry {
    const char* fName;
    TFlashLiteScriptGetter fGetter;
    TFlashLiteScriptSetter fSetter;
};
struct TFlashLiteScriptObjectDescription {
    int32_t fMethodCount;
    const TFlashLiteScriptMethodEntry* fMethods;
    int32_t fPropertyCount;
    const TFlashLiteScriptPropertyEntry* fProperties;
    const char* fClassName;
};

// The 18 methods and 2 properties of the object, for the bridge.
const TFlashLiteScriptObjectDescription* TFlashLitePlugin_ScriptObjectDescription();
// The handler of a method or property by its name (case counts), nil for none.
TFlashLiteScriptMethod TFlashLitePlugin_FindScriptMethod(const char* name);
const TFlashLiteScriptPropertyEntry* TFlashLitePlugin_FindScriptProperty(const char* name);
// "document." and the object's name, made with the allocator (a tank text
// without one); nil without a name.
char* TFlashLitePlugin_ObjectReference(TFlashLitePlugin* instance, void* (*allocate)(size_t) = nullptr);
