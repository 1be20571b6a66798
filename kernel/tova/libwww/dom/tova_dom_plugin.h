// The scriptable objects plug-ins offer: each is kept as a small tree in the
// plug-in host's tree (a root and one member item per method and property)
// and reached by scripts through objects of class 22, whose reads, writes and
// calls become calls of the plug-in's routines with plain values.
#pragma once

#include <string>

#include "script/tjs_core.h"
#include "script/tjs_object.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

enum : uint32_t {
    TOVA_NSPLUGIN_NDCOBJ_DISABLE = 0x1,  // root: its script object was finalised
    TOVA_JSNDCOBJECT_DISABLE = 0x1,      // script object: its tree is gone
};

inline constexpr int32_t TOVA_NSPLUGIN_NDC_CLASS = 22;

// What routines hand back: 1 null, 2 boolean, 3 integer, 4 a text of the
// tank's memory the bridge frees, 5 a script object (method results: one lock
// of it is dropped), 6 script text to evaluate, a tank text as in 4 (method
// results: the call answers the text's value as eval gives it); other types
// are undefined.
enum : int32_t {
    TOVA_NSPLUGIN_NDC_NULL = 1,
    TOVA_NSPLUGIN_NDC_BOOLEAN = 2,
    TOVA_NSPLUGIN_NDC_INTEGER = 3,
    TOVA_NSPLUGIN_NDC_STRING = 4,
    TOVA_NSPLUGIN_NDC_OBJECT = 5,
    TOVA_NSPLUGIN_NDC_SCRIPT = 6,
};
struct TNSPluginNDC_Value {
    int32_t fType;
    uintptr_t fValue;
};

// The member block a routine is given (the context block: four zero words
// and the object's user data).
struct TNSPluginNDC_Member;
using TNSPluginNDC_Get = int32_t (*)(NPP instance, const uint32_t* context, const TNSPluginNDC_Member* member,
                                     TNSPluginNDC_Value* out);
using TNSPluginNDC_Set = int32_t (*)(NPP instance, const uint32_t* context, const TNSPluginNDC_Member* member,
                                     const char* value);
using TNSPluginNDC_Invoke = int32_t (*)(NPP instance, const uint32_t* context, const TNSPluginNDC_Member* member,
                                        int32_t argc, const char* const* argv, TNSPluginNDC_Value* out);
struct TNSPluginNDC_Member {
    const char* fName;
    TNSPluginNDC_Invoke fInvoke;
    TNSPluginNDC_Get fGet;
    TNSPluginNDC_Set fSet;
    uint32_t fUserData;
};

// What a plug-in gives when it offers an object. Routines answer 0, or -2
// (would block), -3 (I/O sleep); anything else counts as out of memory.
struct TNSPluginNDC_MethodDescription {
    const char* fName;
    TNSPluginNDC_Invoke fInvoke;
    uint32_t fUserData;
};
struct TNSPluginNDC_PropertyDescription {
    const char* fName;
    TNSPluginNDC_Get fGet;
    TNSPluginNDC_Set fSet;
    uint32_t fUserData;
};
struct TNSPluginNDC_Description {
    int32_t fMethodCount;
    const TNSPluginNDC_MethodDescription* fMethods;
    int32_t fPropertyCount;
    const TNSPluginNDC_PropertyDescription* fProperties;
    uint32_t fUserData;
};

extern const TJSClassOps kTNSPluginNDCClass;
// The class of member functions: native functions whose calls run
// TNSPluginNDC_InvokeMethod with the member item in their native data.
extern const TJSClassOps kTNSPluginNDCFunctionClass;

// The tree of the description in the registry's tree, unchained; nil when
// short (nothing of it left).
tova_pix TNSPluginNDC_NewTree(TNSPlugin* registry, const TNSPluginNDC_Description* description, tova_pix instance);
// The root's release routine: cached methods lose their member (calls then
// answer undefined) and a script object of the tree becomes inert.
void TNSPluginNDC_ReleaseTree(TNSPlugin* registry, tova_pix root);
// The instance's own scriptable object: 0, or 5 when short. The instance must
// have none yet.
int32_t TNSPluginNDC_SetObject(TNSPlugin* registry, tova_pix instance, const TNSPluginNDC_Description* description);
// A new script object of the description, its tree under the instance's
// owned list: 0 with a type-5 value (one lock for the caller), or -6.
int32_t TNSPluginNDC_NewScriptObject(TJSThread* thread, TNSPlugin* registry, tova_pix instance,
                                     const TNSPluginNDC_Description* description, TNSPluginNDC_Value* out);

// A member of the tree read or written: 0 found, -5 none, -2, -3 or -6 with
// the thread told (break, I/O sleep, memory error).
int32_t TNSPluginNDC_GetMember(TJSThread* thread, TNSPlugin* registry, tova_pix root, TJSFixed name, TJSValue* out);
int32_t TNSPluginNDC_PutMember(TJSThread* thread, TNSPlugin* registry, tova_pix root, TJSFixed name,
                               const TJSValue* value, uint32_t* out_flags);
// The read and write paths of `embed` and `object` elements for names the
// level-1 module does not know: 0 found (a write's attribute flags: 1 a
// method, 32 a property), -5 no such member or no scriptable object, -2, -3
// and -6 as above.
int32_t TNSPluginNDC_GetElementProperty(TJSThread* thread, TJSObject element, TJSFixed name, TJSValue* out);
int32_t TNSPluginNDC_PutElementProperty(TJSThread* thread, TJSObject element, TJSFixed name, const TJSValue* value,
                                        uint32_t* out_flags);
// A plug-in element's handler of an event: the first attribute named as the
// event (ASCII case ignored) gives its text, the first "id" the element's id.
struct TNSPluginNDC_EventHandler {
    std::string fHandler;
    std::string fId;
};
// 0 with the pair copied, -5 without a handler.
int32_t TNSPluginNDC_FindEventHandler(const char* const* names, const char* const* values, int16_t count,
                                      const char* event, TNSPluginNDC_EventHandler* out);
// Runs the handler in the instance's page with `this` its element (null
// without an id) and the argument text, if any, as its event: 0, or -1
// without a handler or when the host refuses the URL.
int32_t TNSPluginNDC_RunEventHandler(NPP instance, const TNSPluginNDC_EventHandler* found, const char* argument);
// The call routine of member function objects.
int32_t TNSPluginNDC_InvokeMethod(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
