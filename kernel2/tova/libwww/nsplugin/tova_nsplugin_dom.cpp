// The plug-in scripting bridge: the descriptor a plug-in sets while it answers
// NPP_GetValue 1234, member reads, writes and calls turned into calls of the
// plug-in's procedures, the bridge objects of class "Object" and their release
// once the collector finalised them.
#include "tova/libwww/nsplugin/tova_nsplugin_dom.h"

#include <cstring>
#include <iterator>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_func.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "script/tjs_value.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

namespace tova2 {

namespace {

// A method's function keeps its member item as native data (user word 0) and
// the registry whose tree holds the item in user word 1.
constexpr int32_t kMemberWord = 0;
constexpr int32_t kRegistryWord = 1;

// Answers of the member-kind procedure.
constexpr int32_t kKindMethod = 1;
constexpr int32_t kKindProperty = 32;
// Stands for every failure of ObjectMemberKind: the object reaches no descriptor, or the
// descriptor has no member of that name.
constexpr int32_t kKindMissing = 16;

TTree* Tree(TNSPlugin* registry) { return &registry->fTree; }

// The result is a copy, and a nil item gives a zero record. A change to it reaches the tree only
// through TNSPlugin_Write, which replaces the whole record.
template <class T>
T ReadItem(TNSPlugin* registry, tova_pix pix)
{
    return TNSPlugin_Read<T>(Tree(registry), pix);
}

// Sets ndata on the block behind fNPP before each use, so the NPP a procedure receives leads back
// to its own block. The record may be const because only that shared block changes.
NPP NPPOf(const TNSPluginInstance& record)
{
    record.fNPP->fNPP.ndata = record.fNPP;
    return &record.fNPP->fNPP;
}

// The plug-in's error as the script's: -2 the "exception" error, -3 the
// plug-in's own, -6 out of memory.
int32_t Raise(TJSThread* state, int32_t error)
{
    // Hands the code back unchanged so that callers can write "return Raise(...)". Any other code,
    // such as -5 for a missing member, passes through without raising anything.
    if (error == -2)
        TJSThread_RaiseErrorMessage(state, kTJSError_Error, "%s", uintptr_t("exception"));
    else if (error == -3)
        TJSThread_RaiseErrorMessage(state, kTJSError_Error, "%s", uintptr_t("plug-in error"));
    else if (error == -6)
        TJSThread_SetMemoryError(state);
    return error;
}

// Walks the members in the order they were declared and compares names as TJSFixed values, not as
// text. If a plug-in declares one name twice, the first declaration wins and the second is not
// reached.
tova_pix FindMember(TNSPlugin* registry, tova_pix descriptor, TJSFixed name)
{
    for (tova_pix m = TTree_FirstChild(Tree(registry), descriptor); m; m = TTree_Next(Tree(registry), m))
        if (ReadItem<TNSPluginScriptMember>(registry, m).fName == name)
            return m;
    return tova_pix_nil;
}

// Only the descriptor's user value is filled in; the four words before it stay zero.
TNSPluginScriptContext ContextOf(TNSPlugin* registry, tova_pix descriptor)
{
    return TNSPluginScriptContext{{0, 0, 0, 0, ReadItem<TNSPluginScriptDescriptor>(registry, descriptor).fUserValue}};
}

// A kernel string as a script string; the kernel string is freed either way.
bool TakeString(TJSThread* state, TString text, TJSValue* out)
{
    // Set before anything can fail, so the caller holds a defined value even when false comes
    // back. A nil text becomes the empty string, not undefined.
    TJSValue_SetUndefined(out);
    if (!text)
        return TJSBuiltin_TextValue(state, "", 0, out);
    const int32_t length = TString_Length(text);
    const auto* chars = static_cast<const char*>(tova_std_vhandle_lock(text));
    const bool made = TJSBuiltin_TextValue(state, chars, length, out);
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    return made;
}

// Calls of method functions run the bridge's method call.
int32_t CallMember(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// An engine that goes before the instance takes its functions along: the
// member then keeps none to let go.
void FinalizeMember(TJSClass* engine, TJSObject function)
{
    // Both words are read before the native function class finalises the object, which is why that
    // call comes last. After TNSPluginDOM_ReleaseDescriptor has cleared the native data the member
    // reads as nil, and the tree, where the item is gone, is left alone.
    auto* registry = reinterpret_cast<TNSPlugin*>(TJSObject_UserWord(engine, function, kRegistryWord));
    const auto member = tova_pix(TJSFunction_NativeData(engine, function));
    if (registry && member) {
        TNSPluginScriptMember record = ReadItem<TNSPluginScriptMember>(registry, member);
        // The member is changed only if it still names this very function; a member that keeps
        // none or another one stays as it is.
        if (record.fFunction == function) {
            record.fFunction = 0;
            TNSPlugin_Write(Tree(registry), member, record);
        }
    }
    kTJSNativeFunctionClass.fFinalize(engine, function);
}

TJSClassOps MakeFunctionClass()
{
    // Starts from the engine's native function class and replaces only the call and the finaliser,
    // so everything else behaves as for any native function.
    TJSClassOps ops = kTJSNativeFunctionClass;
    ops.fCall = CallMember;
    ops.fFinalize = FinalizeMember;
    return ops;
}
const TJSClassOps kFunctionClass = MakeFunctionClass();

// ---- Bridge objects ------------------------------------------------------------------------------
// The native data of a bridge object: {inert flag, registry, its item}; inert
// once its instance went and took the item along.
bool BoundOf(TJSClass* engine, TJSObject object, TNSPlugin** out_registry, tova_pix* out_item)
{
    // The address of the class table is the proof that the native data words are a registry and an
    // item. For any other class the words could mean something else and must not be cast.
    if (!object || TJSObject_Class(engine, object) != &kTNSPluginDOMObjectClass)
        return false;
    const TJSNativeData data = TJSObject_GetNativeData(engine, object);
    // TNSPluginDOM_ReleaseObjects sets the flag and also clears the item word; either one alone
    // makes the object unbound here.
    if ((data.fFlags & TOVA_NSPLUGIN_NDCOBJ_DISABLE) || !data.fWord2)
        return false;
    *out_registry = reinterpret_cast<TNSPlugin*>(data.fWord1);
    *out_item = tova_pix(data.fWord2);
    return true;
}

// The registry, instance and descriptor behind a bridge object; false when
// it reaches none.
bool ObjectTarget(TJSThread* state, TJSObject object, TNSPlugin** out_registry, tova_pix* out_instance,
                  tova_pix* out_descriptor)
{
    tova_pix item = tova_pix_nil;
    if (!BoundOf(state->fClass, object, out_registry, &item))
        return false;
    *out_instance = ReadItem<TNSPluginDOMObject>(*out_registry, item).fInstance;
    // This may call into the plug-in, which sets its descriptor on the first request. Only -6
    // raises an error; -5, no scripting at all, just makes the object look empty.
    const int32_t found = TNSPlugin_ScriptDescriptor(*out_registry, *out_instance, out_descriptor);
    if (found == -6)
        Raise(state, -6);
    return found == 0;
}

bool ObjectGet(TJSThread* state, TJSObject object, TJSFixed name, TJSValue* out)
{
    TNSPlugin* registry = nullptr;
    tova_pix instance = tova_pix_nil, descriptor = tova_pix_nil;
    return ObjectTarget(state, object, &registry, &instance, &descriptor) &&
           TNSPluginDOM_GetMember(registry, instance, descriptor, state, name, out) == 0;
}

bool ObjectHas(TJSThread* state, TJSObject object, TJSFixed name)
{
    // With no place for a value, TNSPluginDOM_GetMember stops once the member is found, so a mere
    // test for existence runs no getter and makes no function.
    return ObjectGet(state, object, name, nullptr);
}

bool ObjectPut(TJSThread* state, TJSObject object, TJSFixed name, const TJSValue* value, uint32_t)
{
    TNSPlugin* registry = nullptr;
    tova_pix instance = tova_pix_nil, descriptor = tova_pix_nil;
    // A write to an object that reaches no instance is dropped and reported as done, unless
    // finding the descriptor ran out of memory.
    if (!ObjectTarget(state, object, &registry, &instance, &descriptor))
        return !TJSThread_HasMemoryError(state);
    const int32_t set = TNSPluginDOM_SetMember(registry, instance, descriptor, state, name, value, nullptr);
    // A missing member (-5) counts as done too, so assigning an unknown name is silently ignored
    // and creates no property. Other codes, such as a setter's -3, answer false.
    return set == 0 || set == -5;
}

int32_t ObjectMemberKind(TJSThread* state, TJSObject object, TJSFixed name)
{
    TNSPlugin* registry = nullptr;
    tova_pix instance = tova_pix_nil, descriptor = tova_pix_nil;
    // Asks through TNSPluginDOM_SetMember with a kind pointer and no value, which looks the member
    // up without running its setter. A method gives 1, a property 32, and anything not found 16.
    uint32_t kind = 0;
    if (!ObjectTarget(state, object, &registry, &instance, &descriptor) ||
        TNSPluginDOM_SetMember(registry, instance, descriptor, state, name, nullptr, &kind) != 0)
        return kKindMissing;
    return int32_t(kind);
}

// The collector let the object go: its item waits for the next timer step
// (the collector may not change the registry's tree under a running step).
void ObjectFinalize(TJSClass* engine, TJSObject object)
{
    TNSPlugin* registry = nullptr;
    tova_pix item = tova_pix_nil;
    // An object already made inert has lost its item, so there is nothing left to mark.
    if (!BoundOf(engine, object, &registry, &item))
        return;
    TNSPluginDOMObject record = ReadItem<TNSPluginDOMObject>(registry, item);
    TOVA_ASSERT_MSG(!(record.fFlag & TOVA_NSPLUGIN_NDCOBJ_DISABLE), "!(object->fFlag & TOVA_NSPLUGIN_NDCOBJ_DISABLE)");
    // The item stays in its list, marked and without its object. TNSPluginDOM_ReleaseObjects later
    // removes marked items without touching the engine, which it must not do for an object that no
    // longer exists.
    record.fFlag |= TOVA_NSPLUGIN_NDCOBJ_DISABLE;
    record.fObject = 0;
    TNSPlugin_Write(Tree(registry), item, record);
    // Set after the item is written, so whoever acts on the flag finds the mark in place.
    TNSPlugin_SetInstanceFlags(registry, record.fInstance, TOVA_NSPLUGIN_RELEASE_OBJECTS);
}

TJSClassOps MakeObjectClass()
{
    // Scripts see a plain object named "Object"; only the own-member hooks and the finaliser
    // differ. Reads, writes and tests of own members thus go to the plug-in's descriptor instead
    // of stored properties.
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "Object";
    ops.fGetOwn = ObjectGet;
    ops.fPutOwn = ObjectPut;
    ops.fReadOnlyOwn = ObjectMemberKind;
    ops.fHasOwn = ObjectHas;
    ops.fFinalize = ObjectFinalize;
    return ops;
}

// ---- The method call -------------------------------------------------------------------------------
// The argument texts of a call: each argument as a script string, then the
// strings locked into an array of text pointers for the plug-in.
struct Arguments {
    TJSThread* fThread;
    // fCount and fLocked count finished steps only, so the destructor undoes exactly what was
    // done. If the second of three arguments fails to convert, fCount is 1 and only fValues[0] is
    // released.
    int32_t fCount = 0;
    TJSValue* fValues = nullptr;
    const char** fTexts = nullptr;
    int32_t fLocked = 0;

    explicit Arguments(TJSThread* thread) : fThread(thread) {}
    ~Arguments()
    {
        // The strings are unlocked before their values are released, since the text pointers
        // belong to those strings. The texts are therefore valid only while this object lives.
        for (int32_t i = 0; i < fLocked; ++i)
            TJSString_Unlock(TJSString(fValues[i].fWord1));
        if (fTexts)
            tova_std_memory_free(fTexts);
        for (int32_t i = 0; i < fCount; ++i)
            TJSValue_Release(&fValues[i]);
        if (fValues)
            tova_std_memory_free(fValues);
    }
    // 0, -1 with the memory error raised, or the engine's pending answer.
    int32_t Convert(TJSRegArray* regs)
    {
        const int32_t argc = TJSBuiltin_Argc(fThread);
        if (argc <= 0)
            return 0;
        fValues = static_cast<TJSValue*>(tova_std_memory_zeroalloc(argc * int32_t(sizeof(TJSValue))));
        if (!fValues) {
            TJSThread_SetMemoryError(fThread);
            return -1;
        }
        for (; fCount < argc; ++fCount) {
            // The slot holds a defined value before the conversion starts; it is counted only once
            // the conversion succeeds.
            TJSValue_SetUndefined(&fValues[fCount]);
            if (!TJSBuiltin_ArgString(fThread, regs, fCount, &fValues[fCount]))
                return TJSBuiltin_Pending(fThread);
        }
        return 0;
    }
    bool Lock()
    {
        // A call without arguments allocates nothing, so the plug-in then gets a count of 0 and a
        // nil text array.
        if (!fCount)
            return true;
        fTexts = static_cast<const char**>(tova_std_memory_zeroalloc(fCount * int32_t(sizeof(const char*))));
        if (!fTexts) {
            TJSThread_SetMemoryError(fThread);
            return false;
        }
        for (; fLocked < fCount; ++fLocked) {
            const char* text = TJSList_Lock(TJSString(fValues[fLocked].fWord1));
            TOVA_ASSERT_MSG(text, "dom_str");
            // The plug-in gets an empty text in place of a nil pointer, so each of the fCount
            // entries can be read as a string.
            fTexts[fLocked] = text ? text : "";
        }
        return true;
    }
};

int32_t MethodCall(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    // Converting an argument to a string can run script code, as JavaScript's toString does. It is
    // finished before the member, instance and descriptor are looked up, so what follows works
    // with the state after those scripts.
    Arguments args(thread);
    if (const int32_t converted = args.Convert(regs))
        return converted;
    TJSClass* engine = thread->fClass;
    auto* registry = reinterpret_cast<TNSPlugin*>(TJSObject_UserWord(engine, function, kRegistryWord));
    const auto member = tova_pix(TJSFunction_NativeData(engine, function));
    // A call without an object as its "this" leaves the target 0, which belongs to no instance,
    // and the call answers undefined.
    const TJSObject target = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    const tova_pix instance = registry && member ? TNSPluginDOM_ObjectInstance(thread, registry, target) : tova_pix_nil;
    // Read straight from the instance instead of through TNSPlugin_ScriptDescriptor: the
    // function's member can only belong to a descriptor that was already set, so the plug-in need
    // not be asked again.
    const tova_pix descriptor = instance ? TNSPlugin_ReadInstance(registry, instance).fScriptObject : tova_pix_nil;
    // A method called on an object of another instance answers nothing.
    if (!descriptor || TTree_Parent(Tree(registry), member) != descriptor)
        return TJSThread_ResultUndefined(thread) ? 0 : -1;
    if (!args.Lock())
        return -1;
    // The plug-in gets the address of this local copy, as it does for the context, so neither
    // pointer is valid after the method returns.
    const TNSPluginScriptMember record = ReadItem<TNSPluginScriptMember>(registry, member);
    const TNSPluginScriptContext context = ContextOf(registry, descriptor);
    TNSPluginScriptResult result{};
    const int32_t error = record.fMethod ? record.fMethod(NPPOf(TNSPlugin_ReadInstance(registry, instance)), &context,
                                                          &record, args.fCount, args.fTexts, &result)
                                         : 0;
    if (error) {
        // Codes -2 and -3 keep their own messages, while any other nonzero answer, -1 or 7 for
        // example, is reported as out of memory. Property getters and setters differ: there an
        // unknown code is returned without an error being raised.
        Raise(thread, error == -2 || error == -3 ? error : -6);
        return -1;
    }
    switch (result.fKind) {
    case TOVA_NSPLUGIN_RESULT_NUMBER: return TJSThread_ResultInt(thread, result.fNumber) ? 0 : -1;
    case TOVA_NSPLUGIN_RESULT_STRING: {
        TJSValue text;
        if (!TakeString(thread, result.fString, &text)) {
            TJSThread_SetMemoryError(thread);
            return -1;
        }
        // TakeString has already freed the plug-in's string; the script value made from it is
        // released here once the result has been handed over.
        const bool ok = TJSThread_ResultValue(thread, &text);
        TJSValue_Release(&text);
        return ok ? 0 : -1;
    }
    case TOVA_NSPLUGIN_RESULT_OBJECT: {
        if (!result.fObject)
            return TJSThread_ResultUndefined(thread) ? 0 : -1;
        // The order matters: the plug-in's lock is what keeps the object alive until the result
        // refers to it. The lock is given back even when storing the result fails.
        const bool ok = TJSThread_ResultObject(thread, result.fObject);
        // The script's result holds it now.
        TJSObject_AddGCLock(engine, result.fObject, -1);
        return ok ? 0 : -1;
    }
    default: return TJSThread_ResultUndefined(thread) ? 0 : -1;
    }
}

int32_t CallMember(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    return TJSFunction_CallNativeRoutine(thread, self, function, regs, MethodCall);
}

}  // namespace

const TJSClassOps kTNSPluginDOMObjectClass = MakeObjectClass();

// ---- Descriptors -----------------------------------------------------------------------------------
NPError TNPNFunc_SetScriptDescriptor(NPP npp, uintptr_t user_value, const TNSPluginScriptMemberDesc* members,
                                     int32_t count)
{
    TNSPlugin* registry = nullptr;
    const tova_pix instance = TNSPlugin_InstanceOfNPP(npp, &registry);
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    // An instance takes one descriptor; a second call is refused and leaves the first in place. A
    // count of 0 with nil members is accepted and gives a descriptor without members.
    if (TNSPlugin_ReadInstance(registry, instance).fScriptObject || count < 0 || (count && !members))
        return NPERR_GENERIC_ERROR;
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    // The node is built apart from the instance, which learns of it only after all members are in.
    // A failure halfway can therefore release the whole node without leaving a half-filled
    // descriptor behind.
    const tova_pix descriptor = TTree_AddZeroNode(Tree(registry), int32_t(sizeof(TNSPluginScriptDescriptor)));
    if (!descriptor)
        return NPERR_OUT_OF_MEMORY_ERROR;
    TNSPlugin_Write(Tree(registry), descriptor, TNSPluginScriptDescriptor{user_value, nullptr});
    NPError error = NPERR_NO_ERROR;
    for (int32_t i = 0; i < count && error == NPERR_NO_ERROR; ++i) {
        const TNSPluginScriptMemberDesc& desc = members[i];
        if (!desc.fName || !*desc.fName) {
            error = NPERR_GENERIC_ERROR;
            break;
        }
        // The member owns the name created here. The last field, its function, stays 0 until a
        // script first reads the method.
        const TNSPluginScriptMember member{desc.fKind,   desc.fUserValue,
                                           TJSCore_FixedNew(desc.fName, int32_t(std::strlen(desc.fName)), kTJSCategory_JS),
                                           desc.fGetter, desc.fMethod, desc.fSetter, 0};
        const tova_pix item =
            member.fName ? TTree_AddZeroNode(Tree(registry), int32_t(sizeof(TNSPluginScriptMember))) : tova_pix_nil;
        if (!item) {
            // No item took the name over, so it is released here; the names of earlier members go
            // with the descriptor below.
            if (member.fName)
                TJSCore_FixedRelease(member.fName);
            error = NPERR_OUT_OF_MEMORY_ERROR;
            break;
        }
        TNSPlugin_Write(Tree(registry), item, member);
        // Appending keeps the plug-in's own order, on which FindMember relies when a name occurs
        // twice.
        TTree_ChainChildAfter(Tree(registry), descriptor, TTree_LastChild(Tree(registry), descriptor), item);
    }
    if (error != NPERR_NO_ERROR) {
        TNSPluginDOM_ReleaseDescriptor(registry, descriptor);
        return error;
    }
    // The write below replaces the whole record, so the instance is read again after the work
    // above rather than kept from the check at the start.
    TNSPluginInstance record = TNSPlugin_ReadInstance(registry, instance);
    record.fScriptObject = descriptor;
    TNSPlugin_Write(Tree(registry), instance, record);
    return NPERR_NO_ERROR;
}

int32_t TNSPlugin_ScriptDescriptor(TNSPlugin* registry, tova_pix instance, tova_pix* out_descriptor)
{
    *out_descriptor = tova_pix_nil;
    // Answers 0 with the descriptor, -5 when the instance offers no scripting, or -6 when the
    // plug-in's answer is an error. An instance under the uncertain class has no known type yet,
    // so it is not asked.
    const tova_pix class_pix = instance ? TTree_Parent(Tree(registry), instance) : tova_pix_nil;
    if (!class_pix || class_pix == registry->fUncertainPix)
        return -5;
    TNSPluginInstance record = TNSPlugin_ReadInstance(registry, instance);
    if (!record.fScriptObject) {
        const TNSPlugin_Class cls = TNSPlugin_ReadClass(registry, class_pix);
        if (!cls.fNPPFuncs.getvalue)
            return -5;
        // The plug-in sets its descriptor while it answers.
        if (cls.fNPPFuncs.getvalue(NPPOf(record), TOVA_NPNV_SCRIPT_DESCRIPTOR, nullptr) != NPERR_NO_ERROR)
            return -6;
        // TNPNFunc_SetScriptDescriptor writes to the tree during the call, so the copy read before
        // it is out of date.
        record = TNSPlugin_ReadInstance(registry, instance);
    }
    *out_descriptor = record.fScriptObject;
    // A plug-in that answers without an error but sets nothing also gives -5. That outcome is not
    // remembered, so the next lookup asks it again.
    return record.fScriptObject ? 0 : -5;
}

void TNSPluginDOM_ReleaseDescriptor(TNSPlugin* registry, tova_pix descriptor)
{
    // The instance's own fScriptObject is not changed here, so the caller must see that nothing
    // goes on using the descriptor.
    if (!descriptor)
        return;
    const TNSPluginScriptDescriptor record = ReadItem<TNSPluginScriptDescriptor>(registry, descriptor);
    for (tova_pix m = TTree_FirstChild(Tree(registry), descriptor); m; m = TTree_Next(Tree(registry), m)) {
        const TNSPluginScriptMember member = ReadItem<TNSPluginScriptMember>(registry, m);
        TJSCore_FixedRelease(member.fName);
        // fEngine is filled in when the first function is made, so a descriptor whose methods no
        // script has read needs no engine here.
        if (member.fFunction && record.fEngine) {
            // A function a script still keeps then reaches no member: its calls answer undefined.
            TJSFunction_ClearNativeData(record.fEngine, member.fFunction);
            // The native data is cleared before the lock is dropped: if the function is finalised
            // afterwards, FinalizeMember finds no member and does not reach into the removed item.
            TJSObject_AddGCLock(record.fEngine, member.fFunction, -1);
        }
    }
    TTree_Remove(Tree(registry), descriptor);
}

// ---- Members ---------------------------------------------------------------------------------------
int32_t TNSPluginDOM_GetMember(TNSPlugin* registry, tova_pix instance, tova_pix descriptor, TJSThread* state,
                               TJSFixed name, TJSValue* out)
{
    // Answers 0 for any member that exists, even if its value is undefined, and -5 when there is
    // none. Other codes come from the plug-in or from lack of memory.
    const tova_pix item = FindMember(registry, descriptor, name);
    if (!item)
        return -5;
    if (!out)
        return 0;
    TJSValue_SetUndefined(out);
    TNSPluginScriptMember member = ReadItem<TNSPluginScriptMember>(registry, item);
    if (member.fKind == TOVA_NSPLUGIN_MEMBER_METHOD) {
        // Made once while the page's scripts run, then kept with the member.
        if (!member.fFunction && state->fContext) {
            // Keeping the function with the member means that reading the same method twice gives
            // the same function object, so scripts can compare it.
            member.fFunction =
                TJSObject_NewNativeFunction(state, TOVA_JSGC_GEN_PERMANENT, &kFunctionClass, nullptr, 0, member.fName);
            if (!member.fFunction)
                return Raise(state, -6);
            TJSObject_SetUserWord(state->fClass, member.fFunction, kMemberWord, uintptr_t(item));
            TJSObject_SetUserWord(state->fClass, member.fFunction, kRegistryWord, reinterpret_cast<uintptr_t>(registry));
            TNSPlugin_Write(Tree(registry), item, member);
            TNSPluginScriptDescriptor record = ReadItem<TNSPluginScriptDescriptor>(registry, descriptor);
            // TNSPluginDOM_ReleaseDescriptor has no thread to ask, so the engine is noted here for
            // letting the functions go later.
            record.fEngine = state->fClass;
            TNSPlugin_Write(Tree(registry), descriptor, record);
        }
        // Without a script context no function is made; the method then reads as undefined but
        // still counts as found.
        if (member.fFunction)
            TJSValue_SetObject(out, state->fClass, member.fFunction);
        return 0;
    }
    if (member.fKind != TOVA_NSPLUGIN_MEMBER_PROPERTY) {
        TOVA_ASSERT_MSG(false, "tova_false");
        return 0;
    }
    // A property without a getter is found and reads as undefined.
    if (!member.fGetter)
        return 0;
    const TNSPluginScriptContext context = ContextOf(registry, descriptor);
    TNSPluginScriptResult result{};
    const int32_t error = member.fGetter(NPPOf(TNSPlugin_ReadInstance(registry, instance)), &context, &member, &result);
    if (error)
        return Raise(state, error);
    switch (result.fKind) {
    case TOVA_NSPLUGIN_RESULT_NUMBER: TJSValue_SetInt(out, result.fNumber); return 0;
    case TOVA_NSPLUGIN_RESULT_STRING: return TakeString(state, result.fString, out) ? 0 : Raise(state, -6);
    case TOVA_NSPLUGIN_RESULT_OBJECT:
        // Objects are answers of methods only; the plug-in's lock is let go.
        TOVA_ASSERT_MSG(false, "tova_false");
        if (result.fObject)
            TJSObject_AddGCLock(state->fClass, result.fObject, -1);
        return 0;
    default: return 0;
    }
}

int32_t TNSPluginDOM_SetMember(TNSPlugin* registry, tova_pix instance, tova_pix descriptor, TJSThread* state,
                               TJSFixed name, const TJSValue* value, uint32_t* out_kind)
{
    const tova_pix item = FindMember(registry, descriptor, name);
    if (!item)
        return -5;
    const TNSPluginScriptMember member = ReadItem<TNSPluginScriptMember>(registry, item);
    // A request for the kind ends here, before any check of the value, so it may pass a nil value.
    if (out_kind) {
        *out_kind = uint32_t(member.fKind == TOVA_NSPLUGIN_MEMBER_METHOD ? kKindMethod : kKindProperty);
        return 0;
    }
    // Writing to a method or to a property without a setter is dropped and answered with 0, so the
    // script sees no error.
    if (member.fKind != TOVA_NSPLUGIN_MEMBER_PROPERTY || !member.fSetter || !value)
        return 0;
    TOVA_ASSERT_MSG(value->fKind != JS_PRM_OBJECT, "!TDOMValue_IsObj(in_value)");
    // An object value is not turned into text; the property keeps its value and the setter is not
    // called.
    if (value->fKind == JS_PRM_OBJECT)
        return 0;
    // Setters take text only, so a script's number 12 arrives as "12". The text belongs to this
    // string and is unlocked right after the call; a plug-in that wants to keep it must copy it.
    const TJSString text = TJSValue_ToString(value);
    if (!text)
        return Raise(state, -6);
    const TNSPluginScriptContext context = ContextOf(registry, descriptor);
    const int32_t error =
        member.fSetter(NPPOf(TNSPlugin_ReadInstance(registry, instance)), &context, &member, TJSList_Lock(text));
    TJSString_Unlock(text);
    TJSString_Release(text, -1);
    return error ? Raise(state, error) : 0;
}

int32_t TNSPluginDOM_GetElementMember(TNSPlugin* registry, tova_pix instance, TJSThread* state, TJSFixed name,
                                      TJSValue* out)
{
    tova_pix descriptor = tova_pix_nil;
    const int32_t found = TNSPlugin_ScriptDescriptor(registry, instance, &descriptor);
    // TNSPlugin_ScriptDescriptor has no thread to raise errors on, so its -6 becomes the script's
    // memory error here. A -5 is passed on quietly, as for a missing member.
    return found ? (found == -6 ? Raise(state, -6) : found)
                 : TNSPluginDOM_GetMember(registry, instance, descriptor, state, name, out);
}

int32_t TNSPluginDOM_SetElementMember(TNSPlugin* registry, tova_pix instance, TJSThread* state, TJSFixed name,
                                      const TJSValue* value, uint32_t* out_kind)
{
    tova_pix descriptor = tova_pix_nil;
    const int32_t found = TNSPlugin_ScriptDescriptor(registry, instance, &descriptor);
    return found ? (found == -6 ? Raise(state, -6) : found)
                 : TNSPluginDOM_SetMember(registry, instance, descriptor, state, name, value, out_kind);
}

// ---- Bridge objects --------------------------------------------------------------------------------
TJSObject TNSPluginDOM_NewObject(TJSThread* state, TNSPlugin* registry, tova_pix instance)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    TNSPluginInstance record = TNSPlugin_ReadInstance(registry, instance);
    // The list node is made with the instance's first bridge object and only serves as parent of
    // the items. It is tied to the instance at the very end, once nothing can fail.
    const tova_pix list = record.fScriptObjects ? record.fScriptObjects : TTree_AddZeroNode(Tree(registry), 4);
    const tova_pix item = list ? TTree_AddZeroNode(Tree(registry), int32_t(sizeof(TNSPluginDOMObject))) : tova_pix_nil;
    const TJSObject object = item ? TJSObject_New(state->fClass, state->fContext, TOVA_JSGC_GEN_TEMPORARY) : 0;
    if (!object) {
        if (item)
            TTree_Remove(Tree(registry), item);
        // Only a list made in this call is removed; one the instance already had still carries
        // other objects' items.
        if (list && list != record.fScriptObjects)
            TTree_Remove(Tree(registry), list);
        TJSThread_SetMemoryError(state);
        return 0;
    }
    TJSObject_SetClass(state->fClass, object, &kTNSPluginDOMObjectClass);
    TJSObject_SetPrototype(state->fClass, object, state->fContext->fObjectPrototype);
    // The order of the words is the one BoundOf reads: flags, registry, item.
    const TJSNativeData data{0, reinterpret_cast<uintptr_t>(registry), uintptr_t(item)};
    TJSObject_SetNativeData(state->fClass, object, &data);
    // The item points back at the engine and the object, so TNSPluginDOM_ReleaseObjects can make
    // the object inert when the instance goes first.
    TNSPlugin_Write(Tree(registry), item, TNSPluginDOMObject{0, registry, instance, state->fClass, object});
    TTree_ChainChildAfter(Tree(registry), list, TTree_LastChild(Tree(registry), list), item);
    if (list != record.fScriptObjects) {
        record.fScriptObjects = list;
        TNSPlugin_Write(Tree(registry), instance, record);
    }
    return object;
}

tova_pix TNSPluginDOM_ObjectInstance(TJSThread* state, TNSPlugin* registry, TJSObject object)
{
    TNSPlugin* owner = nullptr;
    tova_pix item = tova_pix_nil;
    // A bridge object of another registry gives nil, because its item lies in a different tree.
    // Objects that are not bound bridge objects are tried as page elements through the bindings'
    // hook.
    if (BoundOf(state->fClass, object, &owner, &item))
        return owner == registry ? ReadItem<TNSPluginDOMObject>(registry, item).fInstance : tova_pix_nil;
    return object && registry->fElementInstance ? registry->fElementInstance(state, object) : tova_pix_nil;
}

void TNSPluginDOM_ReleaseObjects(TNSPlugin* registry, tova_pix instance, tova_bool all)
{
    TNSPluginInstance record = TNSPlugin_ReadInstance(registry, instance);
    const tova_pix list = record.fScriptObjects;
    if (!list)
        return;
    for (tova_pix item = TTree_FirstChild(Tree(registry), list); item;) {
        // Taken before the item is removed, as its link to the next one goes with it.
        const tova_pix next = TTree_Next(Tree(registry), item);
        const TNSPluginDOMObject object = ReadItem<TNSPluginDOMObject>(registry, item);
        // With items A marked and B still live, a call without "all" removes A and keeps B and the
        // list; with "all" both go, and the list as well.
        if (!(object.fFlag & TOVA_NSPLUGIN_NDCOBJ_DISABLE)) {
            if (!all) {
                item = next;
                continue;
            }
            // Still reachable from scripts: it reaches nothing from now on.
            TJSNativeData data = TJSObject_GetNativeData(object.fEngine, object.fObject);
            data.fFlags |= TOVA_NSPLUGIN_NDCOBJ_DISABLE;
            // With the item word cleared, BoundOf refuses the object, so neither a later access
            // nor its finaliser reaches the removed item.
            data.fWord2 = 0;
            TJSObject_SetNativeData(object.fEngine, object.fObject, &data);
        }
        TTree_Unchain(Tree(registry), item);
        TTree_Remove(Tree(registry), item);
        item = next;
    }
    // An empty list is dropped and forgotten, and TNSPluginDOM_NewObject makes a fresh one when
    // the next object is needed.
    if (!TTree_FirstChild(Tree(registry), list)) {
        TTree_Remove(Tree(registry), list);
        record.fScriptObjects = tova_pix_nil;
        TNSPlugin_Write(Tree(registry), instance, record);
    }
}

// ---- Node constants --------------------------------------------------------------------------------
int32_t TNSPluginDOM_NodeConstant(const char* name, int32_t length)
{
    // The position in the table is the constant: the DOM numbers these node types from 1, so
    // TEXT_NODE at index 2 gives 3 and DOCUMENT_NODE at index 8 gives 9. Entries must not be
    // reordered or left out.
    static constexpr const char* kNames[] = {
        "ELEMENT_NODE",       "ATTRIBUTE_NODE",         "TEXT_NODE",     "CDATA_SECTION_NODE",
        "ENTITY_REFERENCE_NODE", "ENTITY_NODE",         "PROCESSING_INSTRUCTION_NODE", "COMMENT_NODE",
        "DOCUMENT_NODE",      "DOCUMENT_TYPE_NODE",     "DOCUMENT_FRAGMENT_NODE", "NOTATION_NODE",
    };
    // Lengths must match exactly, so the name needs no closing zero and "TEXT" does not match
    // TEXT_NODE. A nil or empty name skips the loop and gives 0, which is no node type.
    for (int32_t i = 0; name && length > 0 && i < int32_t(std::size(kNames)); ++i)
        if (int32_t(std::strlen(kNames[i])) == length && std::memcmp(kNames[i], name, size_t(length)) == 0)
            return i + 1;
    return 0;
}

}  // namespace tova2
