/*
 * Gives page scripts the methods and properties that a plug-in describes, and runs event handlers
 * named in a plug-in's parameters. Each description becomes a root item in the registry's tree
 * with a child item per member; a script object or a plug-in element leads to such a root, and
 * both then share the same get, put and invoke routines. Plug-in routines run through CallLocked,
 * which holds the instance, and their error answers go through Fail, which sets the thread's
 * break, sleep or memory error. Root and script object refer to each other, and whichever goes
 * first disables the other's way back.
 */
#include "tova/libwww/dom/tova_dom_plugin.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_engine.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_func.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "script/tjs_value.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/dom/tova_dom1_controls.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

namespace {

enum : int32_t { kPropertyKind = 0, kMethodKind = 1 };
// A member function keeps its member item as native data (word 1, beside the
// name in word 2 as every native function does) and the registry whose tree
// holds the item in a user word.
constexpr int32_t kRegistryWord = 1;

// Kept in the registry's relocatable tree: read and written by copy.
struct TOVA_NSPLUGIN_RECORD Root {
    // First in the record: the list that a root may be chained under is headed by a plain
    // TNSPlugin_OwnedItem.
    TNSPlugin_OwnedItem fOwned;  // its flags: TOVA_NSPLUGIN_NDCOBJ_DISABLE
    // Nil for a tree without an instance; its routines then run with nothing held.
    tova_pix fInstance;
    // Nil until the root gets a script object or one of its methods is first read.
    TJSClass* fEngine;  // of the script object and the cached functions
    // Nil for a root made by TNSPluginNDC_SetObject, and again once the script object is
    // finalised.
    TJSObject fScriptObject;
    // Handed to every routine of the tree as the last word of its context.
    uint32_t fUserData;
};
struct TOVA_NSPLUGIN_RECORD Member {
    int32_t fKind;
    uint32_t fUserData;
    // Owned by the item: TNSPluginNDC_ReleaseTree releases it.
    TJSFixed fName;
    TNSPluginNDC_Invoke fInvoke;
    TNSPluginNDC_Get fGet;
    TNSPluginNDC_Set fSet;
    // Kept so that reading a method twice gives the same function object; releasing the tree gives
    // up one lock on it.
    TJSObject fFunction;  // a method's, made on first read
};

TTree* Tree(TNSPlugin* registry) { return &registry->fTree; }

// On false nothing was added and the member's name still belongs to the caller, which has to
// release it.
bool AddMember(TNSPlugin* registry, tova_pix root, const Member& member)
{
    const tova_pix item = TTree_NewZeroItem(Tree(registry), int32_t(sizeof(Member)));
    if (!item)
        return false;
    TTree_WriteItem(Tree(registry), item, member);
    // Appending keeps the order of the description, and FindMember stops at the first match. As
    // methods are added before properties, a method hides a property of the same name.
    TTree_ChainChildAfter(Tree(registry), root, TTree_LastChild(Tree(registry), root), item);
    return true;
}

// A null name gives 0, which TNSPluginNDC_NewTree takes for a failure just like a name that could
// not be made.
TJSFixed Intern(const char* name)
{
    return name ? TJSCore_FixedNew(name, int32_t(std::strlen(name)), kTJSCategory_JS) : 0;
}

// Names are compared as fixed strings, not by their text: members and scripts must both bring
// names interned by the script core.
tova_pix FindMember(TNSPlugin* registry, tova_pix root, TJSFixed name)
{
    for (tova_pix m = TTree_FirstChild(Tree(registry), root); m; m = TTree_Next(Tree(registry), m))
        if (TTree_ReadItem<Member>(Tree(registry), m).fName == name)
            return m;
    return tova_pix_nil;
}

// The object's native data: {flags, registry, root}.
TJSNativeData Native(TJSClass* engine, TJSObject obj) { return TJSObject_GetNativeData(engine, obj); }
// True once TNSPluginNDC_ReleaseTree has taken the object's tree away; the root kept in the native
// data then names a removed item and must not be read.
bool TJSValue_NDCFlag(TJSClass* engine, TJSObject obj) { return Native(engine, obj).fFlags & TOVA_JSNDCOBJECT_DISABLE; }

// Runs a routine with the instance held; the answer is the routine's, or
// -6 when the instance cannot be held.
template <class Call>
int32_t CallLocked(TNSPlugin* registry, tova_pix root, const Member& member, Call call)
{
    const Root r = TTree_ReadItem<Root>(Tree(registry), root);
    // Context, name and member block all live in this call's frame, so they are good for the
    // plug-in only until its routine returns.
    const uint32_t context[5] = {0, 0, 0, 0, r.fUserData};
    // The plugin reads the name as a C string: the copy has no NUL of its own.
    char name[256];
    const int32_t length = TJSCore_FixedCopy(member.fName, name, int32_t(sizeof name) - 1);
    // The length is brought into 0 to 255 before it is used as an index: -1 gives 0 and so an
    // empty name, 5 stays 5, and 300 gives 255, the last byte of the buffer.
    name[length < 0 ? 0 : length < int32_t(sizeof name) - 1 ? length : int32_t(sizeof name) - 1] = '\0';
    const TNSPluginNDC_Member block{name, member.fInvoke, member.fGet, member.fSet, member.fUserData};
    TNSPlugin_LockView view{};
    // A root without an instance skips the lock, and the routine gets the null NPP of the zeroed
    // view.
    if (r.fInstance && !TNSPlugin_LockInstance(registry, r.fInstance, tova_pix_nil, &view))
        return -6;
    const int32_t err = call(view.fNPP, context, &block);
    // Unlocked whatever the routine answered, so an error does not leave the instance held.
    if (r.fInstance)
        TNSPlugin_UnlockInstance(registry, r.fInstance, tova_pix_nil, &view);
    return err;
}

// Only -2 and -3 keep their meaning, as a break and as a sleep for input. Any other error, for
// example a 5 from a plug-in's routine, becomes the memory error and -6.
int32_t Fail(TJSThread* thread, int32_t err)
{
    if (err == -2)
        TJSThread_RequestBreak(thread);
    else if (err == -3)
        TJSThread_RequestIOSleep(thread);
    else {
        TJSThread_SetMemoryError(thread);
        return -6;
    }
    return err;
}

// The text of a type-4 or type-6 value as a script string, the text freed:
// false with the memory error (and `out` undefined) when short.
bool TakeText(TJSThread* thread, const TNSPluginNDC_Value& v, TJSValue* out)
{
    // A null text stands for the empty string, and there is nothing to free then.
    char* text = reinterpret_cast<char*>(v.fValue);
    const bool made = TJSBuiltin_TextValue(thread, text ? text : "", text ? int32_t(std::strlen(text)) : 0, out);
    if (text)
        tova_std_memory_free(text);
    return made;
}

// A typed value as a script value; a string's text is freed. Objects and
// script texts are method answers only: elsewhere they give undefined, and
// what they hold is let go all the same.
void ToScript(TJSThread* thread, const TNSPluginNDC_Value& v, bool method, TJSValue* out)
{
    // Set first, so that each early return below leaves a proper value behind.
    TJSValue_SetUndefined(out);
    switch (v.fType) {
    case TOVA_NSPLUGIN_NDC_NULL: TJSValue_SetNull(out); return;
    case TOVA_NSPLUGIN_NDC_BOOLEAN: TJSValue_SetBool(out, v.fValue != 0); return;
    // The low 32 bits taken as signed: 0xFFFFFFFF gives -1.
    case TOVA_NSPLUGIN_NDC_INTEGER: TJSValue_SetInt(out, int32_t(v.fValue)); return;
    case TOVA_NSPLUGIN_NDC_STRING: TakeText(thread, v, out); return;
    // An object answer of 0 gives undefined, not null; null has a type of its own.
    case TOVA_NSPLUGIN_NDC_OBJECT:
        if (!v.fValue)
            return;
        if (method)
            TJSValue_SetObject(out, thread->fClass, TJSObject(v.fValue));
        // Comes after the value has taken the object, so that the object is not without a holder
        // in between. Outside a method answer only the lock is given up and the value stays
        // undefined.
        TJSObject_AddGCLock(thread->fClass, TJSObject(v.fValue), -1);
        return;
    // TNSPluginNDC_InvokeMethod sends script texts to EvaluateText before it would come here, so a
    // text that does arrive is freed without being run.
    case TOVA_NSPLUGIN_NDC_SCRIPT:
        if (v.fValue)
            tova_std_memory_free(reinterpret_cast<char*>(v.fValue));
        return;
    default: return;
    }
}

// A method's type-6 answer: the text goes into the call's first register and
// the frame is handed to eval, which answers the text's value (and is entered
// again for it while the evaluated code runs).
int32_t EvaluateText(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs,
                     const TNSPluginNDC_Value& v)
{
    TJSValue text;
    // From here on the plug-in's own text is gone and the script string is the only copy, which
    // each later failure has to release.
    if (!TakeText(thread, v, &text))
        return -1;
    TJSCoreVisit visit;
    TJSValue* slot = TJSRegArray_LockWrite(thread, regs, 0, &visit);
    if (!slot) {
        TJSValue_Release(&text);
        return -1;
    }
    // The register's old value is let go before it is overwritten. The text's hold then passes to
    // the register, so the local value is not released on this path.
    TJSValue_Release(slot);
    *slot = text;
    TJSRegArray_UnlockWrite(regs, 0, &visit);
    return TJSGlobal_Eval(thread, self, function, regs);
}

// Calls of member functions run the bridge's method entry.
int32_t CallMember(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    return TJSFunction_CallNativeRoutine(thread, self, function, regs, TNSPluginNDC_InvokeMethod);
}

// The native function class with only the call replaced. The address of the resulting table also
// serves as a mark: TNSPluginNDC_InvokeMethod takes a member item only from functions of this
// class.
TJSClassOps MakeFunctionClass()
{
    TJSClassOps ops = kTJSNativeFunctionClass;
    ops.fCall = CallMember;
    return ops;
}

// The root a script object reaches, nil when it reaches none.
tova_pix RootOf(TJSClass* engine, TJSObject obj, TNSPlugin** registry)
{
    // The class is tested before the native data is read, since the words mean a registry and a
    // root only in objects of this class. With a nil answer the registry output is left as it was,
    // so callers set it to null beforehand.
    if (!obj || TJSObject_Class(engine, obj) != &kTNSPluginNDCClass || TJSValue_NDCFlag(engine, obj))
        return tova_pix_nil;
    const TJSNativeData data = Native(engine, obj);
    *registry = reinterpret_cast<TNSPlugin*>(data.fWord1);
    return tova_pix(data.fWord2);
}

// The root of the scriptable object a plug-in element shows: 0 with it (nil
// when the element has none), or -2, -5, -6.
int32_t ElementRoot(TJSThread* thread, TJSObject element, TNSPlugin** out_registry, tova_pix* out_root)
{
    *out_root = tova_pix_nil;
    TJSClass* engine = thread->fClass;
    TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(engine, element));
    const tova_pix item = TDOMObj_GetItem(engine, element);
    TNSPlugin* registry = klass ? klass->fPlugins : nullptr;
    // Answers of 0 with a nil root mean that the element shows nothing scriptable; the callers
    // turn them into -5, and no error is set on the thread.
    if (!registry || !doc || !item)
        return 0;
    // An embed element always counts as a plug-in element, an object element only when it is shown
    // as one, and any other element never. The two keep their page embed in different words.
    const bool embed = TDOMList_IsElementNamed(&doc->fOutline, item, "embed");
    if (!embed && !TDOMList_IsElementNamed(&doc->fOutline, item, "object"))
        return 0;
    // The element's parameters may still be coming.
    if (TDOMBind_WaitsForParser(thread, doc, item))
        return -2;
    TPageDepot* depot = nullptr;
    if (!embed && TDOMControl_ElementWord(thread, element, TOVA_HTML_WORD(uObjectElement.fShownAs), &depot) !=
                      uintptr_t(TOVA_HTMLOBJECT_EMBED))
        return 0;
    const auto page_embed = tova_pix(TDOMControl_ElementWord(
        thread, element, embed ? TOVA_HTML_WORD(uEmbedElement.fPageEmbed) : TOVA_HTML_WORD(uObjectElement.fPageEmbed),
        &depot));
    // An element that has no plug-in instance behind it ends here with a nil root.
    const tova_pix instance = depot && page_embed ? TPageDepot_EmbedInstance(depot, page_embed) : tova_pix_nil;
    if (!instance)
        return 0;
    // Waiting for the user to let it run: asked, neither granted nor refused.
    if (((TNSPlugin_ReadInstance(registry, instance).fFlags >> 3) & 7u) == 1u)
        return -2;
    // Still under the uncertain class: no plug-in to ask.
    if (TTree_Parent(Tree(registry), instance) == TTree_FirstChild(Tree(registry), TTree_Root(Tree(registry))))
        return -5;
    *out_registry = registry;
    *out_root = TNSPlugin_ReadInstance(registry, instance).fNDCObject;
    // Known from an earlier request: the plug-in is asked only while its instance has no object
    // yet.
    if (*out_root)
        return 0;
    // The value handed back is not used. What counts is whether the instance's record holds an
    // object afterwards, so the record is read again after the call.
    void* offered = nullptr;
    if (TNSPlugin_GetValue(registry, instance, 100, &offered) != 0)
        return -6;
    *out_root = TNSPlugin_ReadInstance(registry, instance).fNDCObject;
    // A plug-in that answered without an error but left no object gives -5, the same as a missing
    // member.
    return *out_root ? 0 : -5;
}

// False only when there is no root or no such member. A break, a sleep or a memory error still
// counts as found, with the state already set on the thread by Fail.
bool NDCGet(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    TNSPlugin* registry = nullptr;
    const tova_pix root = RootOf(thr->fClass, obj, &registry);
    if (!root)
        return false;
    return TNSPluginNDC_GetMember(thr, registry, root, name, out) != -5;
}

// Looks only at the tree, so asking for a name never runs plug-in code.
bool NDCHas(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    TNSPlugin* registry = nullptr;
    const tova_pix root = RootOf(thr->fClass, obj, &registry);
    return root && FindMember(registry, root, name);
}

// Writing to an object whose tree is gone, or to a name the plug-in did not describe, is accepted
// and dropped: no property is added to the object. False is left for a break, a sleep or an error.
bool NDCPut(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t)
{
    TNSPlugin* registry = nullptr;
    const tova_pix root = RootOf(thr->fClass, obj, &registry);
    if (!root)
        return true;
    uint32_t flags = 0;
    const int32_t err = TNSPluginNDC_PutMember(thr, registry, root, name, v, &flags);
    return err == 0 || err == -5;
}

// Gives 1 for a method and 32 for a property, the same flags that TNSPluginNDC_PutMember reports,
// and -5 as an unsigned word for an unknown name.
uint32_t NDCAttributes(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    TNSPlugin* registry = nullptr;
    const tova_pix root = RootOf(thr->fClass, obj, &registry);
    const tova_pix m = root ? FindMember(registry, root, name) : tova_pix_nil;
    if (!m)
        return uint32_t(-5);
    return TTree_ReadItem<Member>(Tree(registry), m).fKind == kMethodKind ? 1u : 32u;
}

void NDCFinalize(TJSClass* engine, TJSObject obj)
{
    TNSPlugin* registry = nullptr;
    // Nil when the tree was released before the object; there is nothing to tell anyone then.
    const tova_pix root = RootOf(engine, obj, &registry);
    if (!root)
        return;
    Root r = TTree_ReadItem<Root>(Tree(registry), root);
    TOVA_ASSERT(!(r.fOwned.fFlags & TOVA_NSPLUGIN_NDCOBJ_DISABLE));
    // The root is not removed here, only marked. With the flag set and the object cleared, a later
    // TNSPluginNDC_ReleaseTree does not write to the object that is dying now.
    r.fOwned.fFlags |= TOVA_NSPLUGIN_NDCOBJ_DISABLE;
    r.fScriptObject = 0;
    TTree_WriteItem(Tree(registry), root, r);
    // Flags the instance, whose owned list may hold the root just marked.
    if (r.fInstance)
        TNSPlugin_SetInstanceFlags(registry, r.fInstance, TOVA_NSPI_TIDY);
}

// To a script the object looks like any plain one, by class name and by typeof, while its own
// members are looked up in the registry's tree by the four hooks. Hooks not named here stay those
// of a plain object.
constexpr TJSClassOps MakeNDCClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "Object";
    ops.fTypeOf = "object";
    ops.fGetOwn = NDCGet;
    ops.fPutOwn = NDCPut;
    ops.fGetAttributes = NDCAttributes;
    ops.fHasOwn = NDCHas;
    ops.fResolve = nullptr;
    ops.fFinalize = NDCFinalize;
    ops.fClassId = TOVA_NSPLUGIN_NDC_CLASS;
    return ops;
}

}  // namespace

const TJSClassOps kTNSPluginNDCClass = MakeNDCClass();
const TJSClassOps kTNSPluginNDCFunctionClass = MakeFunctionClass();

// Gives a root that is not chained anywhere yet; the caller either records it in the instance or
// chains it. One failing member gives up the whole tree.
tova_pix TNSPluginNDC_NewTree(TNSPlugin* registry, const TNSPluginNDC_Description* description, tova_pix instance)
{
    const tova_pix root = TTree_NewZeroItem(Tree(registry), int32_t(sizeof(Root)));
    if (!root)
        return tova_pix_nil;
    Root r{};
    r.fOwned.fRelease = TNSPluginNDC_ReleaseTree;
    r.fInstance = instance;
    r.fUserData = description->fUserData;
    // Written before the members are added, so that TNSPluginNDC_ReleaseTree finds a valid record
    // even in a half-built tree.
    TTree_WriteItem(Tree(registry), root, r);
    bool ok = true;
    for (int32_t i = 0; ok && i < description->fMethodCount; ++i) {
        const TNSPluginNDC_MethodDescription& d = description->fMethods[i];
        Member m{kMethodKind, d.fUserData, Intern(d.fName), d.fInvoke, nullptr, nullptr, 0};
        // A name belongs to the tree only once its member is added. If the third of five methods
        // finds no room, its name is released just below, and the first two go with the tree.
        ok = m.fName && AddMember(registry, root, m);
        if (!ok && m.fName)
            TJSCore_FixedRelease(m.fName);
    }
    for (int32_t i = 0; ok && i < description->fPropertyCount; ++i) {
        const TNSPluginNDC_PropertyDescription& d = description->fProperties[i];
        Member m{kPropertyKind, d.fUserData, Intern(d.fName), nullptr, d.fGet, d.fSet, 0};
        ok = m.fName && AddMember(registry, root, m);
        if (!ok && m.fName)
            TJSCore_FixedRelease(m.fName);
    }
    if (!ok) {
        TNSPluginNDC_ReleaseTree(registry, root);
        return tova_pix_nil;
    }
    return root;
}

// Works for finished and half-built trees, and for roots that are chained or not. Functions and
// script objects that scripts still hold live on, but are cut off from the tree first.
void TNSPluginNDC_ReleaseTree(TNSPlugin* registry, tova_pix root)
{
    const Root r = TTree_ReadItem<Root>(Tree(registry), root);
    // Each pass takes the first child again, as the one before it has been unchained and removed.
    while (const tova_pix m = TTree_FirstChild(Tree(registry), root)) {
        const Member member = TTree_ReadItem<Member>(Tree(registry), m);
        TJSCore_FixedRelease(member.fName);
        if (member.fFunction && r.fEngine) {
            // A kept function then reaches no member: its calls answer undefined.
            TJSFunction_ClearNativeData(r.fEngine, member.fFunction);
            TJSObject_AddGCLock(r.fEngine, member.fFunction, -1);
        }
        TTree_Unchain(Tree(registry), m);
        TTree_Remove(Tree(registry), m);
    }
    // Only an object that is still alive is written to; one already finalised has cleared its
    // place in the root. The flag makes RootOf answer nil for it from now on.
    if (r.fScriptObject && r.fEngine && !(r.fOwned.fFlags & TOVA_NSPLUGIN_NDCOBJ_DISABLE)) {
        TJSNativeData data = TJSObject_GetNativeData(r.fEngine, r.fScriptObject);
        data.fFlags |= TOVA_JSNDCOBJECT_DISABLE;
        TJSObject_SetNativeData(r.fEngine, r.fScriptObject, &data);
    }
    // A root from TNSPluginNDC_SetObject is held by number in the instance's record and is not
    // chained, while one from TNSPluginNDC_NewScriptObject normally sits in the owned list.
    if (TTree_IsChained(Tree(registry), root))
        TTree_Unchain(Tree(registry), root);
    TTree_Remove(Tree(registry), root);
}

// An instance takes one such object only: a second one is refused with 5, as is a tree that could
// not be built.
int32_t TNSPluginNDC_SetObject(TNSPlugin* registry, tova_pix instance, const TNSPluginNDC_Description* description)
{
    TNSPlugin_Instance record = TNSPlugin_ReadInstance(registry, instance);
    TOVA_ASSERT(!record.fNDCObject);
    if (record.fNDCObject)
        return 5;
    const tova_pix root = TNSPluginNDC_NewTree(registry, description, instance);
    if (!root)
        return 5;
    // Read afresh after the tree was built, so that writing the whole record back does not restore
    // an older copy of it.
    record = TNSPlugin_ReadInstance(registry, instance);
    record.fNDCObject = root;
    TTree_WriteItem(Tree(registry), instance, record);
    return 0;
}

int32_t TNSPluginNDC_NewScriptObject(TJSThread* thread, TNSPlugin* registry, tova_pix instance,
                                     const TNSPluginNDC_Description* description, TNSPluginNDC_Value* out)
{
    // The tree comes first because the object's native data needs its root; if the object then
    // fails, the tree is released again.
    const tova_pix root = TNSPluginNDC_NewTree(registry, description, instance);
    const TJSObject obj = root ? TJSObject_New(thread->fClass, thread->fContext, TOVA_JSGC_GEN_TEMPORARY) : 0;
    if (!obj) {
        if (root)
            TNSPluginNDC_ReleaseTree(registry, root);
        return -6;
    }
    TJSObject_SetClass(thread->fClass, obj, &kTNSPluginNDCClass);
    TJSObject_SetPrototype(thread->fClass, obj, thread->fContext->fObjectPrototype);
    // The object names the registry and the root, and the root below names the object and its
    // engine. NDCFinalize follows the first link and TNSPluginNDC_ReleaseTree the second.
    const TJSNativeData data{0, reinterpret_cast<uintptr_t>(registry), uintptr_t(root)};
    TJSObject_SetNativeData(thread->fClass, obj, &data);
    Root r = TTree_ReadItem<Root>(Tree(registry), root);
    r.fEngine = thread->fClass;
    r.fScriptObject = obj;
    TTree_WriteItem(Tree(registry), root, r);
    if (instance) {
        // Under the instance's owned items: released once its object is finalised.
        TNSPlugin_Instance record = TNSPlugin_ReadInstance(registry, instance);
        // The list is made when the instance gets its first owned object; the record is written
        // back so that later ones find it.
        if (!record.fOwnedListPix) {
            record.fOwnedListPix = TTree_NewZeroItem(Tree(registry), int32_t(sizeof(TNSPlugin_OwnedItem)));
            TTree_WriteItem(Tree(registry), instance, record);
        }
        if (record.fOwnedListPix)
            TTree_ChainChildAfter(Tree(registry), record.fOwnedListPix,
                                  TTree_LastChild(Tree(registry), record.fOwnedListPix), root);
    }
    out->fType = TOVA_NSPLUGIN_NDC_OBJECT;
    // The answer carries the bare object. ToScript later gives up one lock on it when it is
    // returned to a script.
    out->fValue = obj;
    return 0;
}

// Answers -5 for an unknown name without touching the thread, so that a caller can tell a missing
// member from a failure. A method gives a function object and does not call the plug-in; a
// property calls its get routine.
int32_t TNSPluginNDC_GetMember(TJSThread* thread, TNSPlugin* registry, tova_pix root, TJSFixed name, TJSValue* out)
{
    const tova_pix item = FindMember(registry, root, name);
    if (!item)
        return -5;
    Member m = TTree_ReadItem<Member>(Tree(registry), item);
    if (m.fKind == kMethodKind) {
        if (!m.fFunction) {
            m.fFunction = TJSObject_NewNativeFunction(thread, TOVA_JSGC_GEN_PERMANENT, &kTNSPluginNDCFunctionClass,
                                                      nullptr, 0, m.fName);
            if (!m.fFunction)
                return Fail(thread, -6);
            // The member is the function's native data (TJSFunction_NativeData).
            TJSObject_SetUserWord(thread->fClass, m.fFunction, 0, uintptr_t(item));
            // Calls come in with the function alone, so it carries both the member's item and the
            // registry whose tree holds that item.
            TJSObject_SetUserWord(thread->fClass, m.fFunction, kRegistryWord, reinterpret_cast<uintptr_t>(registry));
            // The record was read as a copy: without this the function would be made anew on each
            // read and never be cut off when the tree goes.
            TTree_WriteItem(Tree(registry), item, m);
            Root r = TTree_ReadItem<Root>(Tree(registry), root);
            // Releasing the tree needs the engine to give up the function, and a root that belongs
            // to an element has had none set until now.
            r.fEngine = thread->fClass;
            TTree_WriteItem(Tree(registry), root, r);
        }
        TJSValue_SetObject(out, thread->fClass, m.fFunction);
        return 0;
    }
    // A property without a get routine reads as undefined and is no error.
    if (!m.fGet) {
        TJSValue_SetUndefined(out);
        return 0;
    }
    TNSPluginNDC_Value v{0, 0};
    const int32_t err = CallLocked(registry, root, m, [&](NPP npp, const uint32_t* context, const TNSPluginNDC_Member* b) {
        return m.fGet(npp, context, b, &v);
    });
    if (err)
        return Fail(thread, err);
    // Objects and script texts are answers of methods only.
    TOVA_ASSERT(v.fType != TOVA_NSPLUGIN_NDC_OBJECT && v.fType != TOVA_NSPLUGIN_NDC_SCRIPT);
    ToScript(thread, v, false, out);
    return 0;
}

// The flags are written only for a member that exists: 1 for a method, 32 for a property. Writes
// that cannot take effect still answer 0, so a script's assignment to them passes without an
// error.
int32_t TNSPluginNDC_PutMember(TJSThread* thread, TNSPlugin* registry, tova_pix root, TJSFixed name,
                               const TJSValue* value, uint32_t* out_flags)
{
    const tova_pix item = FindMember(registry, root, name);
    if (!item)
        return -5;
    const Member m = TTree_ReadItem<Member>(Tree(registry), item);
    // A method cannot be replaced by a script; the new value is ignored.
    if (m.fKind == kMethodKind) {
        *out_flags = 1;
        return 0;
    }
    *out_flags = 32;
    // A property without a set routine is read-only and ignores the write.
    if (!m.fSet || !value)
        return 0;
    TOVA_ASSERT(value->fKind != JS_PRM_OBJECT);
    if (value->fKind == JS_PRM_OBJECT)
        return 0;
    // Set routines receive text whatever the script assigned: the number 5 arrives as the
    // characters of 5.
    const TJSString s = TJSValue_ToString(value);
    if (!s)
        return Fail(thread, -6);
    // The string is locked only around the set routine itself. When the instance cannot be held
    // the routine is not run, and no lock is left on the string for the release below.
    const int32_t err = CallLocked(registry, root, m, [&](NPP npp, const uint32_t* context, const TNSPluginNDC_Member* b) {
        const int32_t r = m.fSet(npp, context, b, TJSList_Lock(s));
        TJSString_Unlock(s);
        return r;
    });
    TJSString_Release(s, -1);
    return err ? Fail(thread, err) : 0;
}

int32_t TNSPluginNDC_GetElementProperty(TJSThread* thread, TJSObject element, TJSFixed name, TJSValue* out)
{
    TNSPlugin* registry = nullptr;
    tova_pix root = tova_pix_nil;
    // Only -5 is passed on as it is, without a mark on the thread. The waits and the failures go
    // through Fail, so that the thread stops or reports them.
    const int32_t found = ElementRoot(thread, element, &registry, &root);
    if (found)
        return found == -5 ? -5 : Fail(thread, found);
    return root ? TNSPluginNDC_GetMember(thread, registry, root, name, out) : -5;
}

int32_t TNSPluginNDC_PutElementProperty(TJSThread* thread, TJSObject element, TJSFixed name, const TJSValue* value,
                                        uint32_t* out_flags)
{
    TNSPlugin* registry = nullptr;
    tova_pix root = tova_pix_nil;
    const int32_t found = ElementRoot(thread, element, &registry, &root);
    if (found)
        return found == -5 ? -5 : Fail(thread, found);
    // The flags output stays untouched when the element has no root or the name is unknown.
    return root ? TNSPluginNDC_PutMember(thread, registry, root, name, value, out_flags) : -5;
}

// Every argument is turned into text before the member is looked up, and the plug-in is called
// last. The answers are 0 when done, -2 or -3 for a thread that has to wait, and -1 for an error.
int32_t TNSPluginNDC_InvokeMethod(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    // Entered again while a type-6 answer's code runs: eval's own frame now.
    if (TJSThread_FrameUserData(thread, 0) == 1)
        return TJSGlobal_Eval(thread, self, function, regs);
    const int32_t argc = TJSBuiltin_Argc(thread);
    std::vector<std::string> texts(size_t(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i) {
        TJSValue v;
        // The texts gathered so far are local and are dropped when an argument is not ready yet.
        if (!TJSBuiltin_ArgString(thread, regs, i, &v))
            return TJSBuiltin_Pending(thread);
        if (v.fKind == JS_PRM_STRING) {
            const auto s = TJSString(v.fWord1);
            // A copy, since the script string is unlocked and released before the plug-in runs.
            // The plug-in gets it as a C string, so it sees the text only up to a NUL character.
            texts[size_t(i)].assign(TJSList_Lock(s), size_t(v.fWords.fWord2));
            TJSString_Unlock(s);
        }
        TJSValue_Release(&v);
    }
    TJSClass* engine = thread->fClass;
    auto* registry = reinterpret_cast<TNSPlugin*>(TJSObject_UserWord(engine, function, kRegistryWord));
    // Nil also for a function whose tree was released, as its native data was cleared; the call
    // then answers undefined.
    const auto item = TJSObject_Class(engine, function) == &kTNSPluginNDCFunctionClass
                          ? tova_pix(TJSFunction_NativeData(engine, function))
                          : tova_pix_nil;
    TNSPlugin* owner = nullptr;
    const TJSObject target = TDOMObj_Self(self);
    // The method may be called on a script object, which leads to its root directly, or on the
    // plug-in element itself, which is tried next.
    tova_pix root = RootOf(engine, target, &owner);
    if (!root && target && TJSObject_Class(engine, target) == &kTDOMObjectClass) {
        const int32_t found = ElementRoot(thread, target, &owner, &root);
        // A wait is returned as it is, and -6 becomes -1 once the memory error is set. An element
        // without a scriptable object falls through with a nil root and answers undefined.
        if (found == -2 || found == -6)
            return Fail(thread, found) == -6 ? -1 : found;
    }
    // A method called on an object it does not belong to answers nothing.
    if (!item || !root || owner != registry || TTree_Parent(Tree(registry), item) != root)
        return TJSThread_ResultUndefined(thread) ? 0 : -1;
    const Member m = TTree_ReadItem<Member>(Tree(registry), item);
    std::vector<const char*> argv;
    // The pointers go into the strings above, which must not change until the plug-in has
    // returned.
    for (const std::string& t : texts)
        argv.push_back(t.c_str());
    TNSPluginNDC_Value v{0, 0};
    // A method described without a routine counts as a call that succeeded, with the zeroed
    // answer.
    const int32_t err = CallLocked(registry, root, m, [&](NPP npp, const uint32_t* context, const TNSPluginNDC_Member* b) {
        return m.fInvoke ? m.fInvoke(npp, context, b, argc, argv.data(), &v) : 0;
    });
    if (err) {
        Fail(thread, err);
        // The error has been noted on the thread by Fail; the call itself knows only the two waits
        // and -1.
        return err == -2 || err == -3 ? err : -1;
    }
    if (v.fType == TOVA_NSPLUGIN_NDC_SCRIPT)
        return EvaluateText(thread, self, function, regs, v);
    TJSValue result;
    ToScript(thread, v, true, &result);
    const bool ok = TJSThread_ResultValue(thread, &result);
    TJSValue_Release(&result);
    return ok ? 0 : -1;
}

namespace {

// The set the instance's page reads its scripts in; the system's own set
// while the page has no scripts yet.
int32_t ScriptCharSet(NPP instance)
{
    const auto* record = instance ? static_cast<const TNSPlugin_Instance*>(instance->ndata) : nullptr;
    // Any missing link on the way to the page's script context gives the default set.
    const TPageScriptContext* scripts = record && record->fPane ? record->fPane->fScriptContext : nullptr;
    return scripts && scripts->fJSContext ? scripts->fJSContext->fCharSet : kTJSCharSet_ShiftJIS;
}

// The id as the text of a single-quoted script literal: an id with a quote,
// a backslash or a line end still names its element. A double-byte
// character whose second byte is a backslash's (a kana of the handset's
// set) is one character to the script reader: escaping that byte would
// escape the closing quote.
std::string QuotedLiteral(const std::string& text, int32_t charset)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        // The step is counted in the script's own set. In Shift JIS the bytes 0x83 0x5C are one
        // character and are copied as they stand, while a lone 0x5C is doubled.
        const int32_t step = TJSCore_CharStep(text.data() + at, int32_t(text.size() - at), charset);
        const char c = text[at];
        if (step > 1)
            out.append(text, at, size_t(step));
        else if (c == '\n' || c == '\r')
            out += c == '\n' ? "\\n" : "\\r";
        else
            out += c == '\\' || c == '\'' ? std::string{'\\', c} : std::string{c};
        // Moves on by at least one byte, so the loop ends even when the step comes back as 0 or
        // less.
        at += size_t(step > 1 ? step : 1);
    }
    return out;
}

// Compares without regard to letter case. The loop stops at the end of the shorter name, so the
// last test holds only when both end together: on and onload differ.
bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

}  // namespace

// Null names and values are read as empty text. The id is left alone when the list has none, and
// an id without the handler still answers -5.
int32_t TNSPluginNDC_FindEventHandler(const char* const* names, const char* const* values, int16_t count,
                                      const char* event, TNSPluginNDC_EventHandler* out)
{
    bool handler = false, id = false;
    for (int16_t i = 0; i < count; ++i) {
        const char* name = names[i] ? names[i] : "";
        const char* value = values[i] ? values[i] : "";
        // The first match of each kind wins: ID=a, OnClick=go(), id=b asked for onclick gives the
        // handler go() and the id a.
        if (!handler && SameName(name, event)) {
            out->fHandler = value;
            handler = true;
        } else if (!id && SameName(name, "id")) {
            out->fId = value;
            id = true;
        }
    }
    return handler ? 0 : -5;
}

int32_t TNSPluginNDC_RunEventHandler(NPP instance, const TNSPluginNDC_EventHandler* found, const char* argument)
{
    if (!found)
        return -1;
    // The handler becomes the body of a function, so it may use return and the name event, and
    // call makes the element its this. Handler go() with id x and argument 1 gives
    // javascript:(function(event){go()}).call(document.getElementById('x'), 1);
    std::string url = "javascript:(function(event){" + found->fHandler + "}).call(";
    url += found->fId.empty() ? std::string("null") : "document.getElementById('" + QuotedLiteral(found->fId, ScriptCharSet(instance)) + "')";
    // Put in as script source, not as a quoted text: a caller that means a string has to bring the
    // quotes along.
    if (argument)
        url += std::string(", ") + argument;
    url += ");";
    // A script URL's escapes are decoded before it runs: each percent of the
    // handler, the id and the argument is escaped so the script runs as written.
    std::string escaped;
    escaped.reserve(url.size());
    // Done last, over the finished text, so that each percent is escaped exactly once: a%20b goes
    // out as a%2520b and is decoded back to a%20b.
    for (const char c : url) {
        if (c == '%')
            escaped += "%25";
        else
            escaped += c;
    }
    // Only the low 16 bits of the answer are looked at, and any error among them becomes -1.
    return (TNSPlugin_BrowserFuncs()->geturl(instance, escaped.c_str(), "_self") & 0xffff) ? -1 : 0;
}
