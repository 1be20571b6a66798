// DOM bindings: the accessors of DOM objects that read more than one word.
#include "tova/libwww/dom/tova_dom_objinfo.h"

#include "script/tjs_object.h"

namespace {

bool OfClasses(TJSClass* engine, TJSObject object, int32_t first, int32_t last)
{
    const TJSClassOps* ops = object ? TJSObject_Class(engine, object) : nullptr;
    return ops && ops->fClassId >= first && ops->fClassId <= last;
}

}  // namespace

tova_bool TDOMObj_GetBindAndBindPix(TJSClass* engine, TJSObject object, TDOMBind** out_bind,
                                    TDOMBindEntry** out_entry)
{
    const bool bound = OfClasses(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_PROTOTYPE);
    *out_bind = bound ? TDOMObj_GetBind(engine, object) : nullptr;
    *out_entry = bound ? TDOMObj_GetBindPix(engine, object) : nullptr;
    return bound ? tova_true : tova_false;
}

tova_bool TDOMObj_GetBindAndInterface(TJSClass* engine, TJSObject object, TDOMBind** out_bind,
                                      int32_t* out_interface)
{
    const bool bound = OfClasses(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_PROTOTYPE);
    *out_bind = bound ? TDOMObj_GetBind(engine, object) : nullptr;
    *out_interface = bound ? TDOMObj_GetInterface(engine, object) : -1;
    return bound ? tova_true : tova_false;
}

void TDOMObj_SetNodePix(TJSClass* engine, TJSObject object, tova_pix item)
{
    TDOMBind* bind = nullptr;
    TDOMBindEntry* entry = nullptr;
    if (!TDOMObj_GetBindAndBindPix(engine, object, &bind, &entry) || !bind || !entry ||
        entry->fKey.fType != TOVA_DOM_BIND_TYPE_NODE) {
        TOVA_ASSERT_MSG(tova_false, "the object is a node object");
        return;
    }
    // The item is a key word: the entry moves to the bucket of its new key.
    TDOMBind_RemoveEntryFromHash(bind, entry);
    entry->fKey.fWords[0] = uintptr_t(item);
    TDOMBindEntry*& head = bind->fBuckets[TDOMBind_Bucket(&entry->fKey)];
    entry->fLink = head;
    head = entry;
}

tova_bool TDOMObj_GetDocumentAndItem(TJSClass* engine, TJSObject object, TNetDoc** out_document,
                                     tova_pix* out_item)
{
    *out_document = TDOMObj_GetDocument(engine, object);
    *out_item = *out_document ? TDOMObj_GetItem(engine, object) : tova_pix_nil;
    return *out_document ? tova_true : tova_false;
}

TNetDoc* TDOMObj_GetDocument(TJSClass* engine, TJSObject object)
{
    if (!OfClasses(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_OBJECT))
        return nullptr;
    return TDOMBind_DocumentOfWindow(TDOMBindClass_OfEngine(engine), TDOMObj_GetWindowPix(engine, object));
}
