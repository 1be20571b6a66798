// DOM bindings: the binding core and the entry table.
#include "tova/libwww/dom/tova_dom_bind.h"

#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// A DOM object going away takes its entry with it, so that the item's next
// object is a new one.
void FinalizeDOMObject(TJSClass* engine, TJSObject object)
{
    auto* bind = reinterpret_cast<TDOMBind*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_BIND));
    auto* entry = reinterpret_cast<TDOMBindEntry*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_BIND_PIX));
    if (bind == nullptr || entry == nullptr)
        return;
    for (TDOMBindEntry** link = &bind->fBuckets[TDOMBind_Bucket(&entry->fKey)]; *link; link = &(*link)->fLink) {
        if (*link == entry) {
            *link = entry->fLink;
            --bind->fEntryCount;
            tova_std_memory_free(entry);
            return;
        }
    }
    TOVA_ASSERT_MSG(tova_false, "a DOM object's entry is not in its binding");
}

constexpr TJSClassOps MakeDOMObjectClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fFinalize = FinalizeDOMObject;
    ops.fClassId = TOVA_DOM_CLASS_OBJECT;
    return ops;
}

constexpr TJSClassOps MakeDetachedClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassId = TOVA_DOM_CLASS_DETACHED;
    return ops;
}

bool IsDOMClass(TJSClass* engine, TJSObject object)
{
    const TJSClassOps* ops = object ? TJSObject_Class(engine, object) : nullptr;
    return ops && ops->fClassId >= TOVA_DOM_CLASS_OBJECT && ops->fClassId <= TOVA_DOM_CLASS_DETACHED;
}

}  // namespace

const TJSClassOps kTDOMObjectClass = MakeDOMObjectClass();
const TJSClassOps kTDOMDetachedClass = MakeDetachedClass();

void TDOMBind_Initialize(TDOMBind* bind, TJSClass* engine, TJSContext* context)
{
    bind->fFlags = 0;
    bind->fScriptEngineClass = engine;
    bind->fScriptContext = context;
    for (TDOMBindEntry*& head : bind->fBuckets)
        head = nullptr;
    bind->fEntryCount = 0;
}

void TDOMBind_Finalize(TDOMBind* bind)
{
    TJSClass* engine = bind->fScriptEngineClass;
    for (TDOMBindEntry*& head : bind->fBuckets) {
        while (TDOMBindEntry* entry = head) {
            head = entry->fLink;
            if (entry->fKey.fType != TOVA_DOM_BIND_TYPE_METHOD && entry->fObj) {
                TJSObject_SetClass(engine, entry->fObj, &kTDOMDetachedClass);
                TJSObject_SetUserWord(engine, entry->fObj, TOVA_DOMOBJ_WORD_BIND, 0);
                TJSObject_SetUserWord(engine, entry->fObj, TOVA_DOMOBJ_WORD_BIND_PIX, 0);
                TJSObject_SetPrototype(engine, entry->fObj, 0);
            }
            tova_std_memory_free(entry);
        }
    }
    bind->fEntryCount = 0;
}

int32_t TDOMBind_Bucket(const TDOMBindKey* key)
{
    const uint32_t head = uint32_t(uint16_t(key->fType)) | (uint32_t(key->fFlags) << 16);
    return int32_t((head + uint32_t(key->fWords[0])) % uint32_t(TOVA_DOM_BIND_BUCKETS));
}

tova_bool TDOMBind_SameKey(const TDOMBindKey* a, const TDOMBindKey* b)
{
    if (a->fType != b->fType || a->fFlags != b->fFlags || a->fType < 0 || a->fType > 13)
        return tova_false;
    switch (a->fType) {
    case TOVA_DOM_BIND_TYPE_METHOD:
    case TOVA_DOM_BIND_TYPE_CLASS:
    case TOVA_DOM_BIND_TYPE_PROTOTYPE:
    case TOVA_DOM_BIND_TYPE_STYLE:
        return a->fWords[0] == b->fWords[0];
    case TOVA_DOM_BIND_TYPE_REDIRECT_OBJECT:
    case TOVA_DOM_BIND_TYPE_NODE:
    case TOVA_DOM_BIND_TYPE_WINDOW_OBJECT:
    case TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT:
    case TOVA_DOM_BIND_TYPE_INDEXED_OBJECT:
        return a->fWords[0] == b->fWords[0] && a->fWords[1] == b->fWords[1];
    default:
        // The kinds whose keys hold strings and lists come with their Parts.
        TOVA_ASSERT_MSG(tova_false, "a bind entry kind that has no key comparison yet");
        return tova_false;
    }
}

TJSObject TDOMBind_FindEntry(TDOMBind* bind, const TDOMBindKey* key)
{
    for (TDOMBindEntry* entry = bind->fBuckets[TDOMBind_Bucket(key)]; entry; entry = entry->fLink)
        if (TDOMBind_SameKey(&entry->fKey, key))
            return entry->fObj;
    return 0;
}

tova_bool TDOMBind_AddEntry(TDOMBind* bind, const TDOMBindKey* key, TJSObject object, uintptr_t window_pix)
{
    TOVA_ASSERT(TDOMBind_FindEntry(bind, key) == 0);
    TDOMBindEntry* entry;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        entry = static_cast<TDOMBindEntry*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMBindEntry))));
    }
    if (entry == nullptr)
        return tova_false;
    entry->fKey = *key;
    entry->fObj = object;
    TDOMBindEntry*& head = bind->fBuckets[TDOMBind_Bucket(key)];
    entry->fLink = head;
    head = entry;
    ++bind->fEntryCount;
    if (key->fType != TOVA_DOM_BIND_TYPE_METHOD) {
        TJSClass* engine = bind->fScriptEngineClass;
        TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_WINDOW_PIX, window_pix);
        TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_BIND_PIX, reinterpret_cast<uintptr_t>(entry));
    }
    return tova_true;
}

TJSObject TDOMBind_FindOrCreateObject(TDOMBind* bind, TJSThread* thread, const TDOMBindKey* key,
                                      uintptr_t window_pix, int32_t interface_id, TJSValue* out)
{
    TJSClass* engine = bind->fScriptEngineClass;
    TJSObject object = TDOMBind_FindEntry(bind, key);
    if (!object) {
        object = TJSObject_New(engine, bind->fScriptContext, TOVA_JSGC_GEN_TEMPORARY);
        if (object) {
            TJSObject_SetClass(engine, object, &kTDOMObjectClass);
            if (bind->fScriptContext && bind->fScriptContext->fObjectPrototype)
                TJSObject_SetPrototype(engine, object, bind->fScriptContext->fObjectPrototype);
            TJSObject_SetUserField(engine, object, uint16_t(interface_id));
            TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_BIND, reinterpret_cast<uintptr_t>(bind));
        }
        if (!object || !TDOMBind_AddEntry(bind, key, object, window_pix)) {
            if (object) {
                // Not yet in the table: its finalisation has no entry to release.
                TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_BIND, 0);
                TJSObject_Dispose(engine, object);
                TJSObject_AdjustGCLock(engine, object, -1);
            }
            TJSThread_SetMemoryError(thread);
            TJSValue_SetUndefined(out);
            return 0;
        }
        // Only the scripts that reach the object keep it.
        TJSObject_AdjustGCLock(engine, object, -1);
    }
    TJSValue_SetObject(out, engine, object);
    return object;
}

TJSObject TDOMBind_NodeObject(TDOMBind* bind, TJSThread* thread, tova_pix item, uintptr_t window_pix,
                              int32_t interface_id, TJSValue* out)
{
    const TDOMBindKey key{TOVA_DOM_BIND_TYPE_NODE, 0, {uintptr_t(item), window_pix}};
    return TDOMBind_FindOrCreateObject(bind, thread, &key, window_pix, interface_id, out);
}

tova_bool TDOMObj_IsDOMObjX(TJSClass* engine, TJSObject object)
{
    const TJSClassOps* ops = object ? TJSObject_Class(engine, object) : nullptr;
    return ops && ops->fClassId == TOVA_DOM_CLASS_OBJECT;
}

TDOMBind* TDOMObj_GetBind(TJSClass* engine, TJSObject object)
{
    TOVA_ASSERT_MSG(IsDOMClass(engine, object), "self");
    return IsDOMClass(engine, object)
               ? reinterpret_cast<TDOMBind*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_BIND))
               : nullptr;
}

int32_t TDOMObj_GetInterface(TJSClass* engine, TJSObject object)
{
    TOVA_ASSERT_MSG(IsDOMClass(engine, object), "self");
    return IsDOMClass(engine, object) ? int32_t(int16_t(TJSObject_UserField(engine, object))) : -1;
}

uintptr_t TDOMObj_GetWindowPix(TJSClass* engine, TJSObject object)
{
    TOVA_ASSERT_MSG(IsDOMClass(engine, object), "self");
    return IsDOMClass(engine, object) ? TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_WINDOW_PIX) : 0;
}
