// The scripting bridge of plug-in instances: a plug-in describes the members
// (properties and methods) of its script object, and scripts of the page read,
// write and call them through the embed element or through bridge objects,
// the script objects of class "Object" bound to the instance. Values cross as
// plain numbers and texts.
#pragma once

#include "script/tjs_core.h"
#include "script/tjs_object.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace tova2 {

// Member kinds of a descriptor.
enum : int32_t {
    TOVA_NSPLUGIN_MEMBER_PROPERTY = 0,
    TOVA_NSPLUGIN_MEMBER_METHOD = 1,
};

// What a getter or method fills: 1 a number, 2 a kernel string the bridge
// frees, 3 a script object with one collector lock the plug-in held (methods
// only); any other kind gives undefined.
enum : int32_t {
    TOVA_NSPLUGIN_RESULT_NUMBER = 1,
    TOVA_NSPLUGIN_RESULT_STRING = 2,
    TOVA_NSPLUGIN_RESULT_OBJECT = 3,
};
struct TNSPluginScriptResult {
    int32_t fKind;
    int32_t fNumber;
    TString fString;
    TJSObject fObject;
};

// Every member procedure gets the call context: five words, zero but the
// descriptor's user value in the last.
struct TNSPluginScriptContext {
    uintptr_t fWords[5];
};

// A member item of a descriptor (read by copy: it lives in the registry's tree).
struct TNSPluginScriptMember;
// Procedures answer 0, -2 (the script gets the "exception" error), -3 (the
// script gets the plug-in's error) or -6 (out of memory).
using TNSPluginScriptGetter = int32_t (*)(NPP npp, const TNSPluginScriptContext* context,
                                          const TNSPluginScriptMember* member, TNSPluginScriptResult* out);
using TNSPluginScriptSetter = int32_t (*)(NPP npp, const TNSPluginScriptContext* context,
                                          const TNSPluginScriptMember* member, const char* value);
using TNSPluginScriptMethod = int32_t (*)(NPP npp, const TNSPluginScriptContext* context,
                                          const TNSPluginScriptMember* member, int32_t argc, const char* const* argv,
                                          TNSPluginScriptResult* out);
struct TNSPluginScriptMember {
    int32_t fKind;  // TOVA_NSPLUGIN_MEMBER_*
    uintptr_t fUserValue;
    TJSFixed fName;
    TNSPluginScriptGetter fGetter;  // property
    TNSPluginScriptMethod fMethod;  // method
    TNSPluginScriptSetter fSetter;  // property; nil: read-only
    TJSObject fFunction;            // method: its script function once made (one lock)
};
// The descriptor item, its members as children.
struct TNSPluginScriptDescriptor {
    uintptr_t fUserValue;
    TJSClass* fEngine;  // of the cached functions, nil while none is made
};

// What a plug-in hands over when it sets its descriptor.
struct TNSPluginScriptMemberDesc {
    int32_t fKind;
    const char* fName;
    uintptr_t fUserValue;
    TNSPluginScriptGetter fGetter;
    TNSPluginScriptMethod fMethod;
    TNSPluginScriptSetter fSetter;
};

// A bridge object's record (in the instance's list of bridge objects).
enum : uint32_t { TOVA_NSPLUGIN_NDCOBJ_DISABLE = 0x1 };
struct TNSPluginDOMObject {
    uint32_t fFlag;
    TNSPlugin* fRegistry;
    tova_pix fInstance;
    TJSClass* fEngine;
    TJSObject fObject;
};

extern const TJSClassOps kTNSPluginDOMObjectClass;

// Sets the instance's descriptor (a plug-in does it while it answers
// NPP_GetValue 1234): NPERR_NO_ERROR, NPERR_OUT_OF_MEMORY_ERROR with nothing
// of it left, NPERR_INVALID_INSTANCE_ERROR for an NPP the host did not make,
// NPERR_GENERIC_ERROR when the instance has one already or a member is
// unnamed.
NPError TNPNFunc_SetScriptDescriptor(NPP npp, uintptr_t user_value, const TNSPluginScriptMemberDesc* members,
                                     int32_t count);
// 0 with the descriptor; -5 under the uncertain class, without getvalue or
// still without a descriptor after it; -6 when getvalue failed.
int32_t TNSPlugin_ScriptDescriptor(TNSPlugin* registry, tova_pix instance, tova_pix* out_descriptor);

// 0 found (out undefined, a number, a string or a method's function), -5 no
// such member, -6 out of memory, or the getter's -2 or -3 (each with the
// script's error raised). `out` nil: only whether the member is there.
int32_t TNSPluginDOM_GetMember(TNSPlugin* registry, tova_pix instance, tova_pix descriptor, TJSThread* state,
                               TJSFixed name, TJSValue* out);
// With `out_kind` only tells the member's kind (1 a method, 32 a property);
// otherwise sets a property through its setter. 0, -5 no such member, -6 out
// of memory, or the setter's -2 or -3.
int32_t TNSPluginDOM_SetMember(TNSPlugin* registry, tova_pix instance, tova_pix descriptor, TJSThread* state,
                               TJSFixed name, const TJSValue* value, uint32_t* out_kind);
// The element access of the document bindings, once they found the
// element's instance: its descriptor, then the member as above.
int32_t TNSPluginDOM_GetElementMember(TNSPlugin* registry, tova_pix instance, TJSThread* state, TJSFixed name,
                                      TJSValue* out);
int32_t TNSPluginDOM_SetElementMember(TNSPlugin* registry, tova_pix instance, TJSThread* state, TJSFixed name,
                                      const TJSValue* value, uint32_t* out_kind);

// A new bridge object of the instance, in its list of bridge objects: the
// caller holds its one lock (a method hands it over as a kind-3 result); nil
// with the out-of-memory error raised.
TJSObject TNSPluginDOM_NewObject(TJSThread* state, TNSPlugin* registry, tova_pix instance);
// The instance behind a script object: a bridge object's, or the one the
// document bindings find for an element (registry->fElementInstance); nil none.
tova_pix TNSPluginDOM_ObjectInstance(TJSThread* state, TNSPlugin* registry, TJSObject object);

// Releases the instance's bridge objects that were finalised (all: every one,
// the live ones made inert) and frees the list once empty.
void TNSPluginDOM_ReleaseObjects(TNSPlugin* registry, tova_pix instance, tova_bool all);
// Frees the descriptor: cached functions reach no member any more.
void TNSPluginDOM_ReleaseDescriptor(TNSPlugin* registry, tova_pix descriptor);

// The document bindings' node-type constants: "ELEMENT_NODE" 1 to
// "NOTATION_NODE" 12 (exact names); 0 for any other name.
int32_t TNSPluginDOM_NodeConstant(const char* name, int32_t length);

}  // namespace tova2
