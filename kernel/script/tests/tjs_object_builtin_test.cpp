// What objects offer beyond their own properties: conversion to a primitive
// by hint, wrappers, constructors on the global, and the Object.prototype
// methods reached through their native routines.
#include <string>
#include <vector>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_regs.h"

namespace {

// Drives native routines directly, without running any script: Get fetches a function, Object
// turns an object id into a value to pass, and CallMethod builds the argument window itself. What
// CallMethod allocates or leaves on the thread lasts until TearDown.
class ObjectBuiltinTest : public ScriptTest {
protected:
    void TearDown() override
    {
        // The last routine's result still sits on the thread, so it is cleared while the fixture's
        // state stands; the base class's teardown therefore comes last.
        TJSThread_ClearResults(&fThread);
        if (fContainer)
            TJSListContainer_Delete(fContainer);
        ScriptTest::TearDown();
    }

    TJSObject NewPlain()
    {
        const TJSObject obj = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
        EXPECT_NE(obj, 0u);
        return obj;
    }

    // An absent name comes back as undefined, not as a test failure. Callers that get a string or
    // an object pass the value to TJSValue_Release when done.
    TJSValue Get(TJSObject obj, const char* name)
    {
        TJSValue v;
        TJSObject_GetCS(&fThread, obj, name, &v);
        return v;
    }

    // Calls the native method `name` of obj with this = self and one argument.
    TJSValue CallMethod(TJSObject obj, const char* name, const TJSValue& self, const TJSValue* arg)
    {
        // The function is looked up from obj, so an inherited method is found too, while self is
        // what the routine sees as this. The two may differ: the tests look up toString on an
        // object and run it on the number 3.
        TJSValue function = Get(obj, name);
        EXPECT_EQ(function.fKind, JS_PRM_OBJECT) << name;
        // The native data's first word holds the routine's address, which is cast back to
        // TJSNative below and called as a plain C++ function.
        const TJSNativeData data = TJSObject_GetNativeData(fThread.fClass, TJSObject(function.fWord1));
        if (!fContainer)
            fContainer = TJSListContainer_New();
        // The list container is made on the first call and shared by the later ones; the register
        // window on it is set up anew for each call.
        TJSRegArray regs;
        TJSRegArray_Init(&regs, fContainer);
        // A null arg means a call with an empty argument list, which is not the same as passing
        // undefined.
        if (arg) {
            EXPECT_TRUE(TJSRegArray_Push(&fThread, &regs, arg));
        }
        // The routine takes a pointer to a this value it may write to, so it gets a copy and self
        // stays as the caller had it.
        TJSValue this_value = self;
        const auto routine = reinterpret_cast<TJSNative>(data.fWord1);
        EXPECT_EQ(routine(&fThread, &this_value, TJSObject(function.fWord1), &regs), 0) << name;
        // Empties the window so that this call's argument does not stay in the container that the
        // next call uses.
        TJSCompoArray_Clear(&regs.fWindow);
        TJSValue_Release(&function);
        // The thread's slot is handed back as it is: read the result before the next CallMethod,
        // which may replace it. The tests do not release it, as TearDown clears the slot.
        return fThread.fCValue;  // what the routine returned
    }

    TJSValue Object(TJSObject obj)
    {
        TJSValue v;
        TJSValue_SetObject(&v, fThread.fClass, obj);
        return v;
    }

    TJSListContainer* fContainer = nullptr;
};

// Stands in where a test looks at how functions are made and not at what they do.
int32_t NoRoutine(TJSThread*, TJSValue*, TJSObject, TJSRegArray*) { return 0; }

// The number after each name is its length: 8 for "toString", 7 for "valueOf". It has to be
// changed together with the name.
const TJSMemberEntry kConversionMethods[] = {
    {TJSObject_CreateNativeMember, "toString", 8, NoRoutine, JS_ATTR_DONTENUM, 0},
    {TJSObject_CreateNativeMember, "valueOf", 7, NoRoutine, JS_ATTR_DONTENUM, 0},
};

TEST_F(ObjectBuiltinTest, DefaultValueStartsNothingOutsideARunningState)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject proto = NewPlain();
    ASSERT_TRUE(TJSObject_DefineMethods(&fThread, proto, kConversionMethods, 2));
    const TJSObject o = NewPlain();
    TJSObject_SetPrototype(fThread.fClass, o, proto);
    // Reading both names here makes the two delayed functions beforehand, so the conversions below
    // meet finished function objects.
    TJSValue to_string = Get(proto, "toString"), value_of = Get(proto, "valueOf");

    // A state that never started has no registers to call from: nothing is
    // started (the calls themselves are the interpreter tests').
    EXPECT_FALSE(TJSObject_DefaultValue(&fThread, o, 1, 0));
    EXPECT_FALSE(TJSObject_DefaultValue(&fThread, o, 2, 1));
    // A false answer here comes without a pending error, so false alone does not tell a caller
    // that something was thrown.
    EXPECT_FALSE(TJSThread_HasError(&fThread));
    TJSValue_Release(&to_string);
    TJSValue_Release(&value_of);
}

TEST_F(ObjectBuiltinTest, ToObjectWrapsPrimitivesAndRefusesUndefinedAndNull)
{
    ASSERT_NE(Engine(), nullptr);
    // The wrappers take their prototypes from the context. Two distinct objects are put there by
    // hand so that a mix-up of Number and String would show.
    const TJSObject number_proto = NewPlain(), string_proto = NewPlain();
    fContext.fNumberPrototype = number_proto;
    fContext.fStringPrototype = string_proto;
    TJSValue number;
    TJSValue_SetNumber(&number, JS_PRM_DOUBLE, 2.5);
    const TJSObject n = TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &number);
    ASSERT_NE(n, 0u);
    EXPECT_STREQ(TJSObject_ClassName(fThread.fClass, n), "Number");
    EXPECT_EQ(TJSObject_Prototype(fThread.fClass, n), number_proto);
    TJSValue own;
    // Reads the primitive held inside the wrapper, 2.5, which is separate from the wrapper's
    // properties.
    TJSObject_GetValue(fThread.fClass, n, &own);
    EXPECT_EQ(own.fDouble, 2.5);

    TJSValue text = Str("abc");
    const TJSObject s = TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &text);
    ASSERT_NE(s, 0u);
    EXPECT_STREQ(TJSObject_ClassName(fThread.fClass, s), "String");
    EXPECT_EQ(TJSObject_Prototype(fThread.fClass, s), string_proto);
    EXPECT_EQ(TJSString_RefCount(TJSString(text.fWord1)), 2);  // the wrapper holds its own reference
    TJSValue_Release(&text);

    TJSValue b;
    TJSValue_SetBool(&b, true);
    const TJSObject w = TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &b);
    ASSERT_NE(w, 0u);
    EXPECT_STREQ(TJSObject_ClassName(fThread.fClass, w), "Boolean");
    EXPECT_EQ(TJSObject_Prototype(fThread.fClass, w), 0u);  // no Boolean.prototype yet

    // A value that is already an object is not wrapped again: the same id comes back. Adding 0 to
    // the lock count changes nothing and just returns it.
    const TJSValue self = Object(n);
    EXPECT_EQ(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &self), n);
    EXPECT_EQ(TJSObject_AddGCLock(fThread.fClass, n, 0), 2);

    TJSValue undefined;
    TJSValue_SetUndefined(&undefined);
    EXPECT_EQ(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &undefined), 0u);
    ASSERT_TRUE(fThread.fFlags & kTJSThread_ErrorPending);
    EXPECT_EQ(fThread.fErrorType, kTJSError_Type);
    ASSERT_NE(fThread.fErrorMessage, 0u);
    EXPECT_TRUE(TJSString_EqualsCS(fThread.fErrorMessage, "undefined cannot be converted to an object."));
    // The first error stays.
    TJSValue null;
    TJSValue_SetNull(&null);
    EXPECT_EQ(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &null), 0u);
    EXPECT_TRUE(TJSString_EqualsCS(fThread.fErrorMessage, "undefined cannot be converted to an object."));
    // With the first error still pending, the message about null could not be seen; after clearing
    // it the same call reports its own text.
    TJSThread_ClearError(&fThread);
    EXPECT_EQ(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &null), 0u);
    EXPECT_TRUE(TJSString_EqualsCS(fThread.fErrorMessage, "null cannot be converted to an object."));
}

// Install is a plain function pointer with no argument for test data, so it reports through this
// global. Each pass sets it to 0 first, or a value from the pass before could hide a hook that was
// not called.
TJSObject gInstalledOn = 0;
bool Install(TJSThread*, TJSObject constructor)
{
    gInstalledOn = constructor;
    return true;
}

const TJSMemberEntry kPrototypeMember = {TJSObject_CreatePrototypeMember, "prototype", 9, nullptr,
                                         JS_ATTR_DONTENUM | JS_ATTR_DONTDELETE | JS_ATTR_READONLY, 0};
const TJSConstructorEntry kThing = {"Thing", 5, NoRoutine, 2, JS_ATTR_DONTENUM, &kPrototypeMember, Install};

// Follows the links both ways: global to constructor, constructor to prototype, and the
// prototype's "constructor" back again. That last link must stay writable, while "version" exists
// just in extended mode and is read-only.
TEST_F(ObjectBuiltinTest, ConstructorGoesOnTheGlobalWithItsPrototypeAndVersion)
{
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        // The options are set before Engine() is asked for, so the engine and all that is defined
        // on it belong to this pass's mode.
        fContext.fOptions = extended ? uint32_t(kTJSOption_Extended) : 0u;
        ASSERT_NE(Engine(), nullptr);
        const TJSObject global = NewPlain();
        gInstalledOn = 0;
        const TJSObject thing = TJSObject_DefineConstructor(&fThread, global, &kThing);
        ASSERT_NE(thing, 0u);
        EXPECT_EQ(gInstalledOn, thing);
        EXPECT_TRUE(TJSObject_IsCallable(fThread.fClass, thing));
        EXPECT_NE(TJSObject_Class(fThread.fClass, thing)->fConstruct, nullptr);
        TJSValue got = Get(global, "Thing");
        EXPECT_EQ(got.fKind, JS_PRM_OBJECT);
        EXPECT_EQ(TJSObject(got.fWord1), thing);
        // Adding 0 reads the count: no lock is left on the constructor, so its property on the
        // global is what keeps it alive.
        EXPECT_EQ(TJSObject_AddGCLock(fThread.fClass, thing, 0), 0);  // the global keeps it

        TJSValue proto = Get(thing, "prototype");
        ASSERT_EQ(proto.fKind, JS_PRM_OBJECT);
        TJSValue back = Get(TJSObject(proto.fWord1), "constructor");
        EXPECT_EQ(TJSObject(back.fWord1), thing);
        Name constructor("constructor");
        EXPECT_EQ(TJSObject_ReadOnlyOwn(&fThread, TJSObject(proto.fWord1), constructor), 0);

        TJSValue version = Get(thing, "version");
        Name version_name("version");
        if (extended) {
            ASSERT_EQ(version.fKind, JS_PRM_STRING);
            EXPECT_EQ(Text(version), "1.1.1.1");
            EXPECT_EQ(TJSObject_ReadOnlyOwn(&fThread, thing, version_name), 1);
        } else {
            EXPECT_EQ(version.fKind, JS_PRM_UNDEFINED);
        }
        // The values refer to things inside the engine, so they are released before the class is
        // deleted. In the pass without the extended option version is undefined, and releasing
        // that is harmless.
        for (TJSValue* v : {&got, &proto, &back, &version})
            TJSValue_Release(v);
        TJSObject_AddGCLock(fThread.fClass, global, -1);
        TJSClass_Delete(fThread.fClass);
        // Clears the pointer to the deleted class, so that the next pass gets a new engine and not
        // the old address.
        fThread.fClass = nullptr;
    }
}

TEST_F(ObjectBuiltinTest, DelayedConstructorIsMadeOnFirstReadWithItsVersion)
{
    fContext.fOptions = kTJSOption_Extended;
    ASSERT_NE(Engine(), nullptr);
    static const TJSMemberEntry kImage = {TJSObject_CreateConstructorMember, "Image", 5, NoRoutine, JS_ATTR_DONTENUM, 2};
    const TJSObject window = NewPlain();
    ASSERT_TRUE(TJSObject_DefineDelayed(&fThread, window, &kImage));
    // Counted after the definition and before the first read: the two reads together must add
    // exactly one object, the constructor, which the second read finds again.
    const int32_t objects = TJSClass_ObjectCount(fThread.fClass);
    TJSValue image = Get(window, "Image"), again = Get(window, "Image");
    ASSERT_EQ(image.fKind, JS_PRM_OBJECT);
    EXPECT_EQ(image.fWord1, again.fWord1);
    EXPECT_EQ(TJSClass_ObjectCount(fThread.fClass), objects + 1);
    const TJSObject constructor = TJSObject(image.fWord1);
    EXPECT_NE(TJSObject_Class(fThread.fClass, constructor)->fConstruct, nullptr);
    // The last number of the member entry, 2, arrives unchanged as the flags of the function's
    // native data.
    EXPECT_EQ(TJSObject_GetNativeData(fThread.fClass, constructor).fFlags, 2u);
    TJSValue version = Get(constructor, "version");
    ASSERT_EQ(version.fKind, JS_PRM_STRING);
    EXPECT_EQ(Text(version), "1.1.1.1");
    for (TJSValue* v : {&image, &again, &version})
        TJSValue_Release(v);
}

TEST_F(ObjectBuiltinTest, ObjectPrototypeMethodsAnswerThroughTheirRoutines)
{
    ASSERT_NE(Engine(), nullptr);
    // Object.prototype is built by hand and put in the context before o is made, because o has to
    // inherit from it for the lookups below to find the methods.
    const TJSObject proto = TJSObject_New(fThread.fClass, &fContext, TOVA_JSGC_GEN_PERMANENT);
    TJSObject_SetClass(fThread.fClass, proto, &kTJSPlainObjectClass);
    ASSERT_TRUE(TJSObject_InitObjectPrototype(&fThread, proto));
    fContext.fObjectPrototype = proto;
    const TJSObject o = NewPlain();
    Name a("a"), hidden("hidden");
    TJSValue one;
    TJSValue_SetInt(&one, 1);
    ASSERT_TRUE(TJSObjObj_Put(&fThread, o, a, &one, 0));
    ASSERT_TRUE(TJSObjObj_Put(&fThread, o, hidden, &one, JS_ATTR_DONTENUM));

    // Don't-enum members, each made once.
    Name to_string("toString");
    EXPECT_EQ(TJSObject_HasOwnProperty(&fThread, proto, to_string), true);
    // The enumeration starts at proto itself; a name of 0 means it reached the end, so none of the
    // installed methods is listed.
    TJSEnumCursor cursor{proto, 0};
    EXPECT_EQ(TJSObject_NextEnumName(&fThread, proto, &cursor), 0u);
    TJSValue first = Get(o, "toString"), again = Get(o, "toString");
    EXPECT_EQ(first.fWord1, again.fWord1);

    const TJSValue self = Object(o);
    EXPECT_EQ(Text(CallMethod(o, "toString", self, nullptr)), "[object Object]");
    EXPECT_EQ(Text(CallMethod(o, "toLocaleString", self, nullptr)), "[object Object]");
    // Same function, other this: the class name in the text comes from the this value, so the
    // integer 3 gives "[object Number]" although the method was read from o.
    TJSValue number;
    TJSValue_SetInt(&number, 3);
    EXPECT_EQ(Text(CallMethod(o, "toString", number, nullptr)), "[object Number]");
    TJSValue result = CallMethod(o, "valueOf", self, nullptr);
    EXPECT_EQ(result.fKind, JS_PRM_OBJECT);
    EXPECT_EQ(TJSObject(result.fWord1), o);

    // The rows tell four cases apart: own and enumerable ("a"), own but don't-enum ("hidden"),
    // inherited ("toString") and absent ("b"). "hidden" is the one on which the two methods
    // disagree: it is an own property, yet not enumerable.
    const struct {
        const char* method;
        const char* arg;
        bool answer;
    } cases[] = {
        {"hasOwnProperty", "a", true},          {"hasOwnProperty", "toString", false},
        {"hasOwnProperty", "hidden", true},     {"propertyIsEnumerable", "a", true},
        {"propertyIsEnumerable", "hidden", false}, {"propertyIsEnumerable", "toString", false},
        {"propertyIsEnumerable", "b", false},
    };
    for (const auto& c : cases) {
        TJSValue arg = Str(c.arg);
        result = CallMethod(o, c.method, self, &arg);
        EXPECT_EQ(result.fKind, JS_PRM_BOOL);
        EXPECT_EQ(result.fWord1 != 0, c.answer) << c.method << " " << c.arg;
        TJSValue_Release(&arg);
    }
    // A deleted property is no longer enumerable.
    ASSERT_TRUE(TJSObject_DeleteProperty(&fThread, o, a));
    TJSValue arg = Str("a");
    EXPECT_EQ(CallMethod(o, "propertyIsEnumerable", self, &arg).fWord1, 0);
    TJSValue_Release(&arg);

    // isPrototypeOf: on the chain, not the object itself.
    const TJSValue proto_value = Object(proto);
    EXPECT_EQ(CallMethod(o, "isPrototypeOf", proto_value, &self).fWord1, 1);
    EXPECT_EQ(CallMethod(o, "isPrototypeOf", self, &self).fWord1, 0);
    EXPECT_EQ(CallMethod(o, "isPrototypeOf", self, &proto_value).fWord1, 0);
    EXPECT_EQ(CallMethod(o, "isPrototypeOf", proto_value, &number).fWord1, 0);
    TJSValue_Release(&first);
    TJSValue_Release(&again);
}

TEST_F(ObjectBuiltinTest, CachedReadFindsWhatTheChainHolds)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject proto = NewPlain(), o = NewPlain();
    TJSObject_SetPrototype(fThread.fClass, o, proto);
    Name x("x");
    TJSValue seven;
    TJSValue_SetInt(&seven, 7);
    TJSValue got;
    // This failing read may note x as absent for both objects on the chain, and it still sets got
    // to undefined.
    EXPECT_FALSE(TJSObject_GetCached(&fThread, o, x, &got));
    EXPECT_EQ(got.fKind, JS_PRM_UNDEFINED);
    // The put has to undo what was noted about proto. The note about o may stay, since o still has
    // no x of its own; the next read passes over o and finds 7 on proto.
    ASSERT_TRUE(TJSObjObj_Put(&fThread, proto, x, &seven, 0));
    EXPECT_TRUE(TJSObject_GetCached(&fThread, o, x, &got));  // the miss of o is not a miss of proto
    EXPECT_EQ(got.fWord1, 7);
}

}  // namespace
