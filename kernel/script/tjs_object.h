// Script objects: records of one engine instance named by id, their property
// lists with the shared hashed index and its hit and miss caches, prototype
// chains, the class operations table, delayed (made on first read) members and
// the write barrier of the generational collector.
#pragma once

#include <cstdint>

#include "script/tjs_engine.h"
#include "script/tjs_scope.h"
#include "script/tjs_value.h"

// Property attributes.
enum : uint32_t {
    JS_ATTR_READONLY = 0x1,
    JS_ATTR_DONTENUM = 0x2,
    JS_ATTR_DONTDELETE = 0x4,
    JS_ATTR_DELETED = 0x8,
    // The value is an accessor pair (__defineGetter__, __defineSetter__).
    JS_ATTR_ACCESSOR = 0x10,
    // Returned by a class's get-attributes operation with the attributes that a
    // plain assignment then stores.
    JS_ATTR_FOUND = 512,
};

// Generations.
enum : uint16_t {
    TOVA_JSGC_GEN_TEMPORARY = 253,
    TOVA_JSGC_GEN_PERMANENT = 254,
    TOVA_JSGC_GEN_NONE = 255,
};

// Object flag word.
enum : uint32_t {
    kTJSObject_ValueIsObject = 0x1,  // the own value holds an object the collector marks
    // A property of the object was read-only at some time: a put through a
    // chain holding it asks each object whether it may write.
    kTJSObject_HeldReadOnly = 0x2,
    kTJSObject_Wrapper = 0x80000,    // a wrapper of a host object
};


// The class operations table: 21 slots; a nil slot means "not supported".
// Answers of a class's own-property update besides 1 (stored) and 0 (failed,
// the state's error set): the object has no such own property, or the class
// leaves the write to its put.
enum TJSOwnUpdate : int32_t { kTJSOwnUpdate_NoProperty = -5, kTJSOwnUpdate_NotSupported = -10 };

struct TJSClassOps {
    const char* fClassName;                                                                   // 0
    const char* fTypeOf;                                                                      // 1
    bool (*fGetOwn)(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out);             // 2
    bool (*fPutOwn)(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs);  // 3
    int32_t (*fReadOnlyOwn)(TJSThread* thr, TJSObject obj, TJSFixed name);                    // 4
    bool (*fHasOwn)(TJSThread* thr, TJSObject obj, TJSFixed name);                            // 5
    bool (*fDeleteOwn)(TJSThread* thr, TJSObject obj, TJSFixed name);                         // 6
    bool (*fDefaultValue)(TJSThread* thr, TJSObject obj, int32_t hint, int32_t retry);        // 7
    TJSFixed (*fEnumNextOwn)(TJSThread* thr, TJSObject obj, TJSEnumCursor* cursor);           // 8
    void (*fFinalize)(TJSClass* cls, TJSObject obj);                                          // 9
    TJSNative fConstruct;                                                                     // 10
    TJSNative fCall;                                                                          // 11
    bool (*fHasInstance)(TJSThread* thr, TJSObject function, const TJSValue* v);              // 12
    int32_t fClassId;                                                                         // 13
    uint32_t (*fGetAttributes)(TJSThread* thr, TJSObject obj, TJSFixed name);                 // 14
    bool (*fResolve)(TJSThread* thr, TJSObject obj, TJSFixed name);                           // 15
    bool (*fKeepAlive)(TJSClass* cls, TJSObject obj);                                         // 16
    void (*fMarkChildren)(TJSClass* cls, TJSObject obj);                                      // 17
    // 18: a put of an existing own property asks here first (TJSOwnUpdate).
    int32_t (*fOwnPropertyUpdate)(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v);
    bool fUndetectable;                                                                       // 19: typeof "undefined"
    TJSNative fCallHook;                                                                      // 20: replaces a call
    // Classes whose objects differ in these: the class name and the typeof
    // text of one object (nil: the class's own), and whether it is
    // undetectable (besides a class that is so as a whole).
    const char* (*fClassNameOf)(TJSClass* cls, TJSObject obj);                                // 21
    const char* (*fTypeOfOf)(TJSClass* cls, TJSObject obj);                                   // 22
    bool (*fIsUndetectable)(TJSClass* cls, TJSObject obj);                                    // 23
};

extern const TJSClassOps kTJSPlainObjectClass;
extern const TJSClassOps kTJSNativeFunctionClass;
extern const TJSClassOps kTJSNativeConstructorClass;
// The two native classes' get and has-own: "arguments" reads null.
bool TJSFunction_GetOwnNative(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out);
bool TJSFunction_HasOwnArguments(TJSThread* thr, TJSObject obj, TJSFixed name);
// Wrappers of primitives: the own value holds the number, boolean or string.
extern const TJSClassOps kTJSNumberClass;
extern const TJSClassOps kTJSBooleanClass;
extern const TJSClassOps kTJSStringClass;

// Native data of an object (native functions keep their routine here).
struct TJSNativeData {
    uint32_t fFlags;
    uintptr_t fWord1;
    uintptr_t fWord2;
};

// A member made on first read: the table entries of built-in and host members.
struct TJSMemberEntry;
using TJSDelayCreator = bool (*)(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                 TJSValue* out);
// Makes the object of a delayed member of `owner`. The object comes with the
// one lock of its maker; nil when memory is short, with nothing of it left.
using TJSObjectMaker = TJSObject (*)(TJSThread* thr, TJSObject owner);
// A member the BREK08-2nd handsets' engine lacks (kTJSClass_OlderBuiltins).
inline constexpr uint32_t kTJSMember_NewerOnly = 0x200;
struct TJSMemberEntry {
    TJSDelayCreator fCreator;
    const char* fName;
    int32_t fNameLength;
    TJSNative fRoutine;
    uint32_t fAttributes;  // bits 0-2 the property's; bit 7 left out in integer mode; bit 8 with option bit 1;
                           // kTJSMember_NewerOnly
    int32_t fArgCount;
    TJSObjectMaker fMaker;  // members made by TJSObject_CreateMadeMember only
};
// A native function object of the class (one of the two above) whose native
// data keeps the routine, its argument count and a counted name; the caller
// owns one lock.
TJSObject TJSObject_NewNativeFunction(TJSThread* thr, uint16_t gen, const TJSClassOps* ops, TJSNative routine,
                                      int32_t arg_count, TJSFixed name);
// The creator of native methods: a native function object in the permanent generation.
bool TJSObject_CreateNativeMember(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                  TJSValue* out);

// The creator of constructor members: a native constructor, with "version" in extended mode.
bool TJSObject_CreateConstructorMember(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                       TJSValue* out);
// The creator of members an object maker makes (the entry's fMaker), such as
// a namespace object that only exists once a script reads it.
bool TJSObject_CreateMadeMember(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                TJSValue* out);
// A constructor of the global object.
struct TJSConstructorEntry {
    const char* fName;
    int32_t fNameLength;
    TJSNative fConstruct;  // serves both a construction and a plain call
    int32_t fArgCount;
    uint32_t fAttributes;  // of the global's property
    const TJSMemberEntry* fPrototype;  // the delayed "prototype" member, nil for none
    bool (*fInstall)(TJSThread* thr, TJSObject constructor);  // nil for none
};
// The creator of a function's "prototype": a plain object whose "constructor"
// (don't-enum) is the function that owns the member.
bool TJSObject_CreatePrototypeMember(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                     TJSValue* out);

// ---- Records ----------------------------------------------------------------------------
TJSObject TJSObject_New(TJSClass* cls, TJSContext* ctx, uint16_t gen);
// The same with its class operations and prototype (nil: none) set at once.
// user0: the first user word, set in the same look at the new record.
TJSObject TJSObject_NewOf(TJSClass* cls, uint16_t gen, const TJSClassOps* ops, TJSObject proto,
                          uintptr_t user0 = 0);
// An object of the plain class (no prototype) in the state's context, with
// one lock; nil when short.
TJSObject TJSObject_NewInCategory(TJSThread* thr, uint16_t gen);
// The same with the context's object prototype.
TJSObject TJSObject_NewPlain(TJSThread* thr, uint16_t gen);
void TJSObject_Destroy(TJSClass* cls, TJSObject obj);
void TJSObject_Free(TJSClass* cls, TJSObject obj);
void TJSObject_Neutralize(TJSClass* cls, TJSObject obj);
int32_t TJSObject_AddGCLock(TJSClass* cls, TJSObject obj, int32_t delta);
// Drops one lock of obj; when `free` and that was its last, obj goes as
// TJSObject_Free takes it, a class without finalizer in the same look at the
// record. Gives the locks left (-1 for nil).
int32_t TJSObject_Unlock(TJSClass* cls, TJSObject obj, bool free);
void TJSObject_SetValue(TJSClass* cls, TJSObject obj, const TJSValue* v);  // takes v as it is
void TJSObject_GetValue(TJSClass* cls, TJSObject obj, TJSValue* out);     // a plain copy
void TJSObject_SetPrototype(TJSClass* cls, TJSObject obj, TJSObject proto);
TJSObject TJSObject_Prototype(TJSClass* cls, TJSObject obj);
void TJSObject_SetScope(TJSClass* cls, TJSObject obj, TJSScope scope);  // takes a reference
TJSScope TJSObject_Scope(TJSClass* cls, TJSObject obj);
// The own value (a plain copy) and the scope chain in one look at the record.
TJSScope TJSObject_ValueAndScope(TJSClass* cls, TJSObject obj, TJSValue* value);
void TJSObject_SetClass(TJSClass* cls, TJSObject obj, const TJSClassOps* ops);
const TJSClassOps* TJSObject_Class(TJSClass* cls, TJSObject obj);
void TJSObject_SetFlags(TJSClass* cls, TJSObject obj, uint8_t bits);
uint8_t TJSObject_IsMarked(TJSClass* cls, TJSObject obj);
uint16_t TJSObject_Generation(TJSClass* cls, TJSObject obj);
uint16_t TJSObject_YoungestReferenced(TJSClass* cls, TJSObject obj);
const char* TJSObject_ClassName(TJSClass* cls, TJSObject obj);
const char* TJSObject_TypeOfText(TJSClass* cls, TJSObject obj);
bool TJSObject_IsCallable(TJSClass* cls, TJSObject obj);
// P now refers to C: P's youngest referenced generation drops to C's.
void TJSObject_WriteBarrier(TJSClass* cls, TJSObject parent, TJSObject child);

// First-line fields: parent link, three user words and a 16-bit user field,
// native data, the object flag word (kTJSObject_*).
void TJSObject_SetParent(TJSClass* cls, TJSObject obj, TJSObject parent);
TJSObject TJSObject_Parent(TJSClass* cls, TJSObject obj);
void TJSObject_SetUserWord(TJSClass* cls, TJSObject obj, int32_t index, uintptr_t word);
uintptr_t TJSObject_UserWord(TJSClass* cls, TJSObject obj, int32_t index);
void TJSObject_SetUserField(TJSClass* cls, TJSObject obj, uint16_t field);
uint16_t TJSObject_UserField(TJSClass* cls, TJSObject obj);
void TJSObject_SetNativeData(TJSClass* cls, TJSObject obj, const TJSNativeData* data);
TJSNativeData TJSObject_GetNativeData(TJSClass* cls, TJSObject obj);
// A native function about to be called: one more collector lock on it, its
// native data and, in *value, its own value, all under one lock of the object.
TJSNativeData TJSObject_HoldNativeCall(TJSClass* cls, TJSObject obj, TJSValue* value);
void TJSObject_SetObjectFlags(TJSClass* cls, TJSObject obj, uint32_t flags);
uint32_t TJSObject_ObjectFlags(TJSClass* cls, TJSObject obj);

// The property record of an own name (deleted ones too), nil when there is none.
TJSBlock TJSObject_FindProperty(TJSClass* cls, TJSObject obj, TJSFixed name);
// Exchanges the attributes and values of two property records (how a sort moves elements).
void TJSProperty_SwapValues(TJSClass* cls, TJSBlock a, TJSBlock b);

// ---- Own properties (the plain object's slots 2-8) ---------------------------------------
bool TJSObjObj_Get(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out);
bool TJSObjObj_Put(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs);
// Slot 4's answer: 1 read-only, 0 writable, 0x10 no such own property.
int32_t TJSObject_ReadOnlyOwn(TJSThread* thr, TJSObject obj, TJSFixed name);
// The attributes of an own property into out: 0, or kTJSProperty_Absent
// (out 0) when there is none.
inline constexpr int32_t kTJSProperty_Absent = -5;
int32_t TJSObjObj_GetAttributes(TJSThread* thr, TJSObject obj, TJSFixed name, uint32_t* out);
bool TJSObjObj_Has(TJSThread* thr, TJSObject obj, TJSFixed name);
bool TJSObjObj_Delete(TJSThread* thr, TJSObject obj, TJSFixed name);
// An existing own property takes the value and keeps its attributes: 1, 0
// with the memory error, kTJSOwnUpdate_NoProperty when there is none.
int32_t TJSObjObj_Update(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v);
bool TJSObjObj_DefaultValue(TJSThread* thr, TJSObject obj, int32_t hint, int32_t retry);
TJSFixed TJSObjObj_Enumerate(TJSThread* thr, TJSObject obj, TJSEnumCursor* cursor);

// ---- Through the prototype chain --------------------------------------------------------
// Out receives its own reference (dispose it). A property with a getter reads
// undefined here: only the interpreter can run the getter (TJSObject_GetOrPair).
bool TJSObject_GetProperty(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out);
// As Get, but a property with accessors gives its pair object (see below).
bool TJSObject_GetOrPair(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out);
bool TJSObject_GetCS(TJSThread* thr, TJSObject obj, const char* name, TJSValue* out);
bool TJSObject_GetIndex(TJSThread* thr, TJSObject obj, int32_t index, TJSValue* out);
// The interpreter's read: the same answer as Get. Objects here are located
// for each access and stay cheap to locate, so no visit cursor is kept.
bool TJSObject_GetCached(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out);
int32_t TJSObject_CanPut(TJSThread* thr, TJSObject obj, TJSFixed name);
bool TJSObject_PutProperty(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v);
bool TJSObject_SetPropertyCS(TJSThread* thr, TJSObject obj, const char* name, const TJSValue* v);
// An own property of the name with the attributes (a property that is there
// already takes the value and keeps its own); false with the memory error.
bool TJSObject_DefineProperty(TJSThread* thr, TJSObject obj, const char* name, int32_t length, const TJSValue* v,
                              uint32_t attrs);
// The same with a new string of the text as the value.
bool TJSObject_PutStringProperty(TJSThread* thr, TJSObject obj, const char* name, int32_t length, const char* text,
                                 int32_t text_length, uint32_t attrs);
// The attributes of the object's property into out, as its class tells them
// (slot 14, found bit and all) or else as its own property list does: 0, or
// kTJSProperty_Absent (out 0).
int32_t TJSObject_GetAttributes(TJSThread* thr, TJSObject obj, TJSFixed name, uint32_t* out);
bool TJSObject_PutIndex(TJSThread* thr, TJSObject obj, int32_t index, const TJSValue* v);
bool TJSObject_HasProperty(TJSThread* thr, TJSObject obj, TJSFixed name);
bool TJSObject_HasOwnProperty(TJSThread* thr, TJSObject obj, TJSFixed name);
bool TJSObject_DeleteProperty(TJSThread* thr, TJSObject obj, TJSFixed name);
bool TJSObject_DeleteIndex(TJSThread* thr, TJSObject obj, int32_t index);
bool TJSObject_DefaultValue(TJSThread* thr, TJSObject obj, int32_t hint, int32_t retry);
// The next for-in name (a new reference), nil when the chain is exhausted.
TJSFixed TJSObject_NextEnumName(TJSThread* thr, TJSObject start, TJSEnumCursor* cursor);
inline constexpr int32_t JS_ARRAY_INDEX_NIL = -1;
// Numbers, booleans and strings become new wrappers; an object is itself with
// one more lock; undefined and null raise the TypeError and give nil. The
// caller owns one lock of the result.
TJSObject TJSObject_ToObject(TJSThread* thr, uint16_t gen, const TJSValue* v);

// ---- Accessors --------------------------------------------------------------------------
// A property defined by __defineGetter__ or __defineSetter__ holds a pair
// object (never seen by scripts) whose user words 0 and 1 are the getter and
// the setter (0 for none).
extern const TJSClassOps kTJSAccessorPairClass;
// Makes obj's own property name an accessor with fn as its getter (setter
// false) or setter, keeping the other half when it already is one.
bool TJSObject_DefineAccessor(TJSThread* thr, TJSObject obj, TJSFixed name, TJSObject fn, bool setter);
// The pair of v when it is one, else 0.
TJSObject TJSObject_PairOf(TJSThread* thr, const TJSValue* v);
// The getter (setter true: the setter) of a pair, 0 for none.
TJSObject TJSObject_PairFunction(TJSThread* thr, TJSObject pair, bool setter);
// The accessor pair that an assignment to obj.name meets: the first object of
// the chain with an own property of that name holds it as an accessor; 0 for
// a plain assignment.
TJSObject TJSObject_PairForPut(TJSThread* thr, TJSObject obj, TJSFixed name);

// ---- Definitions ------------------------------------------------------------------------
bool TJSObject_DefineDelayed(TJSThread* thr, TJSObject obj, const TJSMemberEntry* entry);
// The same under a name (the entry's) that the caller holds; nil: the memory error.
bool TJSObject_DefineDelayedAs(TJSThread* thr, TJSObject obj, const TJSMemberEntry* entry, TJSFixed name);
bool TJSObject_DefineMethods(TJSThread* thr, TJSObject obj, const TJSMemberEntry* table, int32_t count);
// Makes the constructor, puts it on the global, in extended mode gives it a
// read-only "version", then runs the installer; the constructor, nil on failure.
TJSObject TJSObject_DefineConstructor(TJSThread* thr, TJSObject global, const TJSConstructorEntry* entry);
// Defines the six Object.prototype methods (don't-enum) on an object without prototype.
bool TJSObject_InitObjectPrototype(TJSThread* thr, TJSObject proto);

// ---- Object.prototype ---------------------------------------------------------------------
// The methods' results, for any `self`; the native routines read their
// argument and hand back these results (see tjs_object.cpp).
bool TJSObjectProto_ToString(TJSThread* thr, const TJSValue* self, TJSValue* out);
void TJSObjectProto_ValueOf(const TJSValue* self, TJSValue* out);
bool TJSObjectProto_HasOwnProperty(TJSThread* thr, const TJSValue* self, const TJSValue* name, TJSValue* out);
void TJSObjectProto_IsPrototypeOf(TJSThread* thr, const TJSValue* self, const TJSValue* v, TJSValue* out);
bool TJSObjectProto_PropertyIsEnumerable(TJSThread* thr, const TJSValue* self, const TJSValue* name,
                                         TJSValue* out);
