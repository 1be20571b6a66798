/*
 * Implements the built-in methods that script objects inherit from the root prototype: text and
 * value, tests of own and inherited links, and the definers of getters and setters. Most native
 * routines read their arguments from the registers, call the matching TJSObjectProto_ function,
 * which works on plain values, and hand its result to the thread; the two definers share
 * DefineAccessor instead. A routine answers 0 for success and -1 for failure. The method table
 * ties names to routines and is installed as delayed members.
 */
#include "script/tjs_object_private.h"

#include <cstdio>

#include "script/tjs_builtin.h"
#include "script/tjs_engine_internal.h"
#include "script/tjs_string.h"
#include "script/tjs_strproto.h"

using tjs_object_detail::CachedLookup;
using tjs_object_detail::WithName;

// ---- Object.prototype ---------------------------------------------------------------------
namespace {

// The method's name as the text of a value; objects give their "[object …]"
// text, since calling their toString needs the interpreter.
TJSFixed NameOfValue(TJSThread* thr, const TJSValue* v)
{
    const TJSFixed name = TJSValue_ToFixedString(v);
    if (!name)
        TJSThread_SetMemoryError(thr);
    return name;
}

// Releases the result on both paths, so the caller must have set it to some value before, even
// when ok is false.
bool Answer(TJSThread* thr, bool ok, TJSValue* result)
{
    ok = ok && TJSThread_ResultValue(thr, result);
    TJSValue_Release(result);
    return ok;
}

int32_t ProtoToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TJSValue result;
    TJSValue_SetUndefined(&result);
    return Answer(thr, TJSObjectProto_ToString(thr, self, &result), &result) ? 0 : -1;
}

int32_t ProtoValueOf(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    // The result is a plain copy of self without a reference of its own, so it is not released as
    // Answer would do.
    TJSValue result;
    TJSObjectProto_ValueOf(self, &result);
    return TJSThread_ResultValue(thr, &result) ? 0 : -1;
}

int32_t ProtoHasOwnProperty(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue arg, result;
    TJSRegArray_Get(regs, 0, &arg);
    return TJSObjectProto_HasOwnProperty(thr, self, &arg, &result) && TJSThread_ResultValue(thr, &result) ? 0 : -1;
}

int32_t ProtoIsPrototypeOf(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue arg, result;
    TJSRegArray_Get(regs, 0, &arg);
    TJSObjectProto_IsPrototypeOf(thr, self, &arg, &result);
    return TJSThread_ResultValue(thr, &result) ? 0 : -1;
}

int32_t ProtoPropertyIsEnumerable(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue arg, result;
    TJSRegArray_Get(regs, 0, &arg);
    return TJSObjectProto_PropertyIsEnumerable(thr, self, &arg, &result) && TJSThread_ResultValue(thr, &result) ? 0
                                                                                                            : -1;
}

// __defineGetter__(name, fn) and __defineSetter__(name, fn) on this.
int32_t DefineAccessor(TJSThread* thr, TJSValue* self, TJSRegArray* regs, bool setter)
{
    TJSValue name, fn;
    TJSRegArray_Get(regs, 0, &name);
    TJSRegArray_Get(regs, 1, &fn);
    // The function is checked before self is converted: a bad argument raises its TypeError while
    // there is no object lock to give back.
    const TJSObject function = TJSValue_ToFunctionObject(&fn);
    if (!function) {
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, kTJSMessage_NotFunction),
                                    reinterpret_cast<uintptr_t>(TJSValue_TypeOf(&fn)));
        return -1;
    }
    // A primitive self gets a new temporary wrapper, and the accessor goes on that wrapper. The
    // lock that comes with the object is dropped below whether or not the definition worked.
    const TJSObject obj = TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, self);
    if (!obj)
        return -1;
    const bool ok = WithName(thr, NameOfValue(thr, &name),
                             [&](TJSFixed n) { return TJSObject_DefineAccessor(thr, obj, n, function, setter); });
    TJSObject_AddGCLock(thr->fClass, obj, -1);
    return ok && TJSThread_ResultUndefined(thr) ? 0 : -1;
}

int32_t ProtoDefineGetter(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return DefineAccessor(thr, self, regs, false);
}

int32_t ProtoDefineSetter(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return DefineAccessor(thr, self, regs, true);
}

#define TJS_PROTO_METHOD(name, routine, args) TJS_BUILTIN_MEMBER(name, routine, args, 0)
// toLocaleString shares the routine of toString. The macro passes no extra attribute bits; only
// the accessor definers carry one.
const TJSMemberEntry kObjectPrototypeMethods[] = {
    TJS_PROTO_METHOD("toString", ProtoToString, 0),
    TJS_PROTO_METHOD("toLocaleString", ProtoToString, 0),
    TJS_PROTO_METHOD("valueOf", ProtoValueOf, 0),
    TJS_PROTO_METHOD("hasOwnProperty", ProtoHasOwnProperty, 1),
    TJS_PROTO_METHOD("isPrototypeOf", ProtoIsPrototypeOf, 1),
    TJS_PROTO_METHOD("propertyIsEnumerable", ProtoPropertyIsEnumerable, 1),
    TJS_BUILTIN_MEMBER("__defineGetter__", ProtoDefineGetter, 2, kTJSMember_NewerOnly),
    TJS_BUILTIN_MEMBER("__defineSetter__", ProtoDefineSetter, 2, kTJSMember_NewerOnly),
};
#undef TJS_PROTO_METHOD

}  // namespace

bool TJSObject_InitObjectPrototype(TJSThread* thr, TJSObject proto)
{
    TJS_ASSERT(TJSObject_Prototype(thr->fClass, proto) == 0);
    return TJSObject_DefineMethods(thr, proto, kObjectPrototypeMethods,
                                   int32_t(sizeof kObjectPrototypeMethods / sizeof kObjectPrototypeMethods[0]));
}

// Undefined and null fall to the last branch and give "[object Object]". The longest of the four
// texts is "[object Boolean]" with 16 characters, so 32 bytes hold each of them with its final
// zero.
bool TJSObjectProto_ToString(TJSThread* thr, const TJSValue* self, TJSValue* out)
{
    TJSValue object = *self;
    if (self->fKind != JS_PRM_OBJECT) {
        // A primitive `this` reads as its wrapper would.
        const char* name = TJSValue_IsNumber(self)          ? "Number"
                           : self->fKind == JS_PRM_BOOL     ? "Boolean"
                           : self->fKind == JS_PRM_STRING   ? "String"
                                                            : "Object";
        char text[32];
        const int32_t n = snprintf(text, sizeof text, "[object %s]", name);
        return TJSBuiltin_TextValue(thr, text, n, out);
    }
    return TJSValue_ToStringValue(thr, &object, out);
}

void TJSObjectProto_ValueOf(const TJSValue* self, TJSValue* out) { *out = *self; }

bool TJSObjectProto_HasOwnProperty(TJSThread* thr, const TJSValue* self, const TJSValue* name, TJSValue* out)
{
    // False is set first, so out holds a value even when the name cannot be made. A primitive self
    // answers at once, before the name is converted.
    TJSValue_SetBool(out, false);
    if (self->fKind != JS_PRM_OBJECT)
        return true;
    return WithName(thr, NameOfValue(thr, name), [&](TJSFixed n) {
        TJSValue_SetBool(out, TJSObject_HasOwnProperty(thr, TJSObject(self->fWord1), n));
        return true;
    });
}

void TJSObjectProto_IsPrototypeOf(TJSThread* thr, const TJSValue* self, const TJSValue* v, TJSValue* out)
{
    TJSValue_SetBool(out, false);
    if (self->fKind != JS_PRM_OBJECT || v->fKind != JS_PRM_OBJECT)
        return;
    // The walk starts at the prototype of v, not at v itself, so o.isPrototypeOf(o) gives false.
    // It ends at the first nil link.
    for (TJSObject o = TJSObject_Prototype(thr->fClass, TJSObject(v->fWord1)); o;
         o = TJSObject_Prototype(thr->fClass, o)) {
        if (o == TJSObject(self->fWord1)) {
            TJSValue_SetBool(out, true);
            return;
        }
    }
}

bool TJSObjectProto_PropertyIsEnumerable(TJSThread* thr, const TJSValue* self, const TJSValue* name, TJSValue* out)
{
    TJSValue_SetBool(out, false);
    if (self->fKind != JS_PRM_OBJECT)
        return true;
    return WithName(thr, NameOfValue(thr, name), [&](TJSFixed n) {
        uint32_t attrs = 0;
        TJSValue value;
        // Looks only at the object's own list, so an inherited name gives false. A deleted
        // property can still have a record, hence the test of its attributes: don't-enum with
        // don't-delete is 0x6, and 0x6 & 0xA leaves 0x2, so false; read-only alone is 0x1 and
        // gives true.
        const TJSBlock p = CachedLookup(thr->fClass, TJSObject(self->fWord1), n, &attrs, &value);
        TJSValue_SetBool(out, p && !(attrs & (JS_ATTR_DELETED | JS_ATTR_DONTENUM)));
        return true;
    });
}
