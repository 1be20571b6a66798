// What the document bindings of scripts share between the script engine and
// themselves: the runs of timers, arrays of script values, integer
// arguments, string values, native wrapper objects, DOM exceptions and the
// value of a dialog parameter. None of these keeps state of its own.
#pragma once

#include "tova/libtova/coll/tova_coll_array.h"
#include "script/tjs_engine.h"
#include "script/tjs_object.h"
#include "script/tjs_regs.h"

namespace tova2 {

// The script context of a page's bindings. Its words are host pointers of
// the engine (the state, its class tables), so it is a host record of the
// bindings rather than a block of the core; nothing stores it.
struct TDOMScriptContext {
    TJSThread* fThread;            // the current state: it names the engine and the context
    TSpecArray* fRecords;          // the engine's record pairs (TDOMRecordPair items), or nil
    const char* fScriptName;       // the name of the script being made, nil when none
    const TJSClassOps* fWrapperClasses[2];  // the wrappers' procedures: [0] with the flag set, [1] without
};

// A record of fRecords: its first two words identify it.
struct TDOMRecordPair {
    uint32_t fOne;
    uint32_t fTwo;
};

// A parameter of a dialog binding: the value handle it owns, nil when none.
struct TDOMDialogParam {
    int32_t fKind;
    tova_handle fValue;
};

// The number of DOM exception codes (0 to 10).
inline constexpr int32_t kDOMException_Count = 11;
enum : int32_t {
    kDOMException_IndexSize = 1,
    kDOMException_NotFound = 8,
    kDOMException_NotSupported = 9,
};

tova_bool DOMUtil_HasRecordPair(const TDOMScriptContext* ctx, uint32_t one, uint32_t two);
// Argument `index` of the running routine as a 32-bit integer (the registers
// are extended up to it); false when it cannot be had yet (an object's
// conversion was started) or with the state's error.
tova_bool DOMUtil_ArgInt32(TDOMScriptContext* ctx, TJSRegArray* args, int32_t index, int32_t* out);
// A prepared run that calls the function with values[first..] as arguments
// and the global object as this; nil when it cannot be made.
TJSThread* DOMTimer_NewFunctionRun(TDOMScriptContext* ctx, const TJSValue* function, TSpecArray* values,
                                   int32_t first);
// A prepared run of the code compiled as a function body over the global
// scope (its var declarations stay its own); nil when it cannot be made (a
// syntax error included).
TJSThread* DOMTimer_NewCodeRun(TDOMScriptContext* ctx, TJSString code);
// Deletes the run, then collects the temporary generation.
void DOMTimer_DeleteRun(TJSThread* run);
// A permanent object of the wrappers' procedures whose native data holds the
// record and the short value; the caller owns one lock; nil when short.
TJSObject DOMUtil_NewWrapper(TDOMScriptContext* ctx, void* record, uint16_t value, tova_bool flag);
// Throws the exception of the code (outside 0-10: code 0's empty texts).
void DOMUtil_ThrowException(TDOMScriptContext* ctx, int32_t code);
// A string value of the text; false with the memory error and an undefined
// value when the string cannot be made.
tova_bool DOMUtil_SetStringValue(TDOMScriptContext* ctx, TJSValue* out, const char* text, int32_t length);
// Appends copies of source[first..] to target, each object with one more
// collector lock; false with the memory error when one cannot be appended.
tova_bool DOMUtil_CopyValues(TDOMScriptContext* ctx, TSpecArray* target, TSpecArray* source, int32_t first);
// Drops each object's collector lock and each value's reference, then the array's pages.
void DOMUtil_ReleaseValues(TSpecArray* values);
// The release procedure of a dialog parameter: frees its value handle.
void DOMDialog_FreeParamValue(TDOMDialogParam* param);

}  // namespace tova2
