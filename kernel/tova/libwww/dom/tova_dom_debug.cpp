// DOM bindings: debugPrint and the listing of a binding's entries.
#include "tova/libwww/dom/tova_dom_debug.h"

#include <cstring>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_outline_item.h"

// Arguments are joined with no separator, so debugPrint("a", 1) prints "JavaScript a1". All of
// them are turned into text before anything is printed, so an early return through
// TJSBuiltin_Pending leaves no partial line.
int32_t DOM_debugPrint(TJSThread* thread, TJSValue*, TJSObject, TJSRegArray* regs)
{
    std::string text;
    for (int32_t i = 0, n = TJSBuiltin_Argc(thread); i < n; ++i) {
        TJSValue v;
        if (!TJSBuiltin_ArgString(thread, regs, i, &v))
            return TJSBuiltin_Pending(thread);
        // The length comes from the value's second word, and the bytes are copied while the string
        // is locked and before the value is released. A value of another kind adds nothing.
        if (v.fKind == JS_PRM_STRING) {
            const auto s = TJSString(v.fWord1);
            text.append(TJSList_Lock(s), size_t(v.fWords.fWord2));
            TJSString_Unlock(s);
        }
        TJSValue_Release(&v);
    }
    tovaDebugPrintfPeer("JavaScript %s\n", text.c_str());
    return TJSThread_ResultUndefined(thread) ? 0 : -1;
}

// The function object is cached in the binding, so later calls hand out the same one. A failed
// creation leaves the field 0, and the next call tries again.
bool TDOMBind_DebugPrintFunction(TJSThread* thread, TDOMBind* bind, TJSValue* out)
{
    if (!bind->fDebugPrintObject) {
        const TJSFixed name = TJSCore_FixedNew("debugPrint", 10, kTJSCategory_JS);
        bind->fDebugPrintObject =
            name ? TJSObject_NewNativeFunction(thread, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeFunctionClass,
                                               DOM_debugPrint, 0, name)
                 : 0;
        // The local reference to the name goes whether or not the function was made; a nil name
        // ends in the same memory error below.
        if (name)
            TJSCore_FixedRelease(name);
        if (!bind->fDebugPrintObject) {
            TJSThread_SetMemoryError(thread);
            return false;
        }
    }
    TJSValue_SetObject(out, thread->fClass, TJSObject(bind->fDebugPrintObject));
    return true;
}

namespace {

// Bound on the document text that one Text call prints: of 200 bytes the first 64 show.
constexpr int32_t kTextMax = 64;

// A name's text; nil is "".
std::string Fixed(TJSFixed name)
{
    char buffer[256];
    const int32_t n = name ? TJSCore_FixedCopy(name, buffer, int32_t(sizeof buffer)) : 0;
    return std::string(buffer, size_t(n > 0 ? n : 0));
}

// Borrows its pointers for the length of one listing. Entry picks the form by the key's type and
// the other methods print pieces of the same line; none ends it, since TDOMBind_DumpBindingTable
// does that once Entry returns true.
struct Printer {
    TDOMBindDebugPrint fPrint;
    TDOMBind* fBind;
    TJSClass* fEngine;

    const char* Access(const TDOMBindEntry* e) const
    {
        return (e->fKey.fFlags & TOVA_DOM_BIND_FLAG_READONLY) ? "(RO) " : "(RW) ";
    }
    const char* Interface(TJSObject obj) const
    {
        const char* name = DOMIF_Name(fBind->fClass, TDOMObj_GetInterface(fEngine, obj));
        return name ? name : "tova_nil";
    }
    // The name of the attribute or method a parent's object or list was
    // made for, in the module of the parent's interface.
    const char* RecordName(TJSObject parent, uintptr_t token) const
    {
        // The whole token is tried as a list method's first; only then is it read as an
        // attribute's.
        if (const char* method = TDOM1_ListMethodName(token))
            return method;
        const TDOMIfModule* module = DOMIF_Module(fBind->fClass, TDOMObj_GetInterface(fEngine, parent));
        if (!module || !module->fAttrLookup)
            return nullptr;
        TDOMAttrHandler handler;
        // With a nil name the lookup goes by index, and the nil record it gives in the end is what
        // stops the loop when nothing matches.
        for (int32_t i = 0;; ++i) {
            const TDOMAttrRecord* record = module->fAttrLookup(module, nullptr, i, &handler);
            if (!record)
                return nullptr;
            // Only the low eight bits of the token are compared: a token of 0x105 matches the
            // record whose fToken is 5.
            if (uintptr_t(record->fToken) == (token & 0xFF))
                return record->fName;
        }
    }
    // The label must hold one %.*s, which takes the length and then the bytes. The precision ends
    // the print, as the item's text is a range inside the shared content, which stays locked until
    // the print is done.
    void Text(const char* label, TPageOutline* outline, int32_t offset, int32_t length) const
    {
        const char* content = TPageOutline_LockContent(outline);
        fPrint(label, length < kTextMax ? length : kTextMax, content ? content + offset : "");
        TPageOutline_UnlockContent(outline);
    }
    // "ELEMENT, " and the element's name as the document spells it.
    void Element(TPageOutline* outline, tova_pix item) const
    {
        // The name is locked and unlocked through the same local copy and must be printed before
        // the unlock. When it cannot be locked nothing is printed, not even the word ELEMENT.
        TOutlineItem copy = TPageOutline_CopyItem(outline, item);
        const char* name = nullptr;
        int32_t n = 0;
        if (TMarkupName_LockString(&copy.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT, &name, &n)) {
            fPrint("ELEMENT, %.*s", n, name);
            TMarkupName_UnlockString(&copy.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT);
        }
    }
    void Node(const TDOMBindEntry* e) const
    {
        const auto item = tova_pix(e->fKey.fWords[0]);
        fPrint("NODE      %sObj = %x, class = %s, DOM tree pix = %x, type = ", Access(e), unsigned(e->fObj),
               Interface(e->fObj), unsigned(item));
        // An entry can outlast its document, so the tree is read only when the window still gives
        // one; otherwise the line stops here, without a type or fAttrList.
        TNetDoc* doc = TDOMBind_DocumentOfWindow(fBind->fClass, TDOMObj_GetWindowPix(fEngine, e->fObj));
        if (!doc) {
            fPrint("window is no more valid");
            return;
        }
        TPageOutline* outline = &doc->fOutline;
        int32_t offset = 0, length = 0;
        const int32_t type = TPageOutline_ItemTypeID(outline, item);
        const bool element = type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT || type == TOVA_OUTLINE_TYPEID_ELEMENT;
        // Only elements are asked for an attribute list; the other types keep nil, which the
        // closing fAttrList shows.
        const tova_pix attrs = element ? TPageOutline_AttrListPix(outline, item) : tova_pix_nil;
        switch (type) {
        case TOVA_OUTLINE_TYPEID_ROOT: fPrint("ROOT"); break;
        case TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT:
        case TOVA_OUTLINE_TYPEID_ELEMENT: {
            Element(outline, item);
            if (attrs) {
                // The text handle belongs to this block: it is unlocked after the print and then
                // freed.
                if (TString text = TPageOutline_AttributesText(outline, attrs)) {
                    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
                    fPrint(", attr = %.*s", TString_Length(text), bytes);
                    tova_std_vhandle_unlock(text);
                    tova_std_vhandle_free(text);
                }
            }
            break;
        }
        case TOVA_OUTLINE_TYPEID_TEXT:
            fPrint("TEXT");
            if (TPageOutline_TextRange(outline, item, &offset, &length))
                Text(", text = %.*s", outline, offset, length);
            break;
        case TOVA_OUTLINE_TYPEID_COMMENT:
        case TOVA_OUTLINE_TYPEID_CDATASECTION: {
            const bool comment = type == TOVA_OUTLINE_TYPEID_COMMENT;
            fPrint(comment ? "COMMENT" : "CDATA-SECTION");
            if (TPageOutline_TextRange(outline, item, &offset, &length))
                Text(", data = %.*s", outline, offset, length);
            break;
        }
        case TOVA_OUTLINE_TYPEID_PI: {
            const TOutlineItem copy = TPageOutline_CopyItem(outline, item);
            fPrint("PI");
            Text(", target = %.*s", outline, copy.uPI.fTargetOffset, copy.uPI.fTargetLength);
            Text(", data = %.*s", outline, copy.uPI.fDataOffset, copy.uPI.fDataLength);
            break;
        }
        default: break;
        }
        fPrint(", fAttrList = %d", int32_t(attrs));
    }
    // Key word 1 holds the owner element's object, 0 for an attribute that has none. Name, prefix
    // and value come from the key and not from the tree, so they print even when the owner's
    // window is gone.
    void AttrNode(const TDOMBindEntry* e) const
    {
        const auto owner = TJSObject(e->fKey.fWords[1]);
        fPrint("ATTR NODE %sObj = %x, class = %s, NodeObj = %x, type = ", Access(e), unsigned(e->fObj),
               Interface(e->fObj), unsigned(owner));
        TNetDoc* doc = owner ? TDOMBind_DocumentOfWindow(fBind->fClass, TDOMObj_GetWindowPix(fEngine, owner)) : nullptr;
        if (!owner)
            fPrint("ELEMENT, null");
        else if (!doc)
            fPrint("window is no more valid");
        else
            Element(&doc->fOutline, TDOMObj_GetItem(fEngine, owner));
        fPrint(", uri = %s", Fixed(e->fKey.fURI).c_str());
        if (e->fKey.fPrefix)
            fPrint(", prefix = %s", Fixed(e->fKey.fPrefix).c_str());
        fPrint(", attr = %s", Fixed(e->fKey.fLocalName).c_str());
        if (e->fKey.fValue) {
            fPrint(", value = %.*s", TJSList_Length(e->fKey.fValue), TJSList_Lock(e->fKey.fValue));
            TJSString_Unlock(e->fKey.fValue);
        }
    }
    // Shared by the object and list entries: key word 0 is the parent's object, and word 1 is the
    // token RecordName looks up through the parent's interface.
    void Object(const TDOMBindEntry* e, const char* kind) const
    {
        const auto parent = TJSObject(e->fKey.fWords[0]);
        const char* name = RecordName(parent, e->fKey.fWords[1]);
        fPrint("%s%sObj = %x, class = %s, Parent obj = %x, attr/method = %s", kind, Access(e), unsigned(e->fObj),
               Interface(e->fObj), unsigned(parent), name ? name : "tova_nil");
    }
    void Argument(const TDOMBindEntry* e) const
    {
        // A simple list's argument is the element record its walk picks.
        const char* element = nullptr;
        int32_t n = 0;
        if (e->fKey.fType == TOVA_DOM_BIND_TYPE_SIMPLE_LIST) {
            const THTMLElementInfo* info =
                HTMLElementInfo_TableRecord(reinterpret_cast<const void*>(e->fKey.fArgument));
            if (info && HTMLElement_TokenName(info->fToken.fID, &element, &n)) {
                fPrint(", arg = %.*s", n, element);
                return;
            }
        }
        // Also reached by a simple list whose element record or tag name was not found, which then
        // prints the key's string if there is one.
        if (!e->fKey.fValue) {
            fPrint(", arg = tova_nil");
            return;
        }
        fPrint(", arg = %.*s", TJSList_Length(e->fKey.fValue), TJSList_Lock(e->fKey.fValue));
        TJSString_Unlock(e->fKey.fValue);
    }
    void List(const TDOMBindEntry* e) const
    {
        fPrint(", Len = %d, FirstItem = %d, LastItem = %d, LastVisit = %d, Direction = %d", int32_t(e->fCount),
               e->fFirstItem ? 1 : 0, e->fLastItem ? 1 : 0, int32_t(e->fCursor), int32_t(e->fDirection));
    }
    // False for an entry that prints nothing.
    bool Entry(const TDOMBindEntry* e) const
    {
        // The types in this first switch are listed without the validity check that follows it.
        switch (e->fKey.fType) {
        case TOVA_DOM_BIND_TYPE_METHOD:
            // Method and constructor records both begin with their name.
            fPrint("METHOD    Obj = %x, method = %s", unsigned(e->fObj),
                   *reinterpret_cast<const char* const*>(e->fKey.fWords[0]));
            return true;
        case TOVA_DOM_BIND_TYPE_CLASS: fPrint("CLASS     Class = %s", Interface(e->fObj)); return true;
        case TOVA_DOM_BIND_TYPE_PROTOTYPE: fPrint("PROTO     Proto = %s", Interface(e->fObj)); return true;
        case TOVA_DOM_BIND_TYPE_WINDOW_OBJECT:
            fPrint("WINDOW OBJObj = %x, pane = %x", unsigned(e->fObj), unsigned(uintptr_t(e->fKey.fWords[0])));
            return true;
        default: break;
        }
        // An entry with no object, or whose object is no longer a DOM object, is dropped here,
        // before Node and the others ask it for its window or interface.
        if (!e->fObj || !TDOMObj_IsValidDOMObj(fEngine, e->fObj))
            return false;
        switch (e->fKey.fType) {
        case TOVA_DOM_BIND_TYPE_NODE: Node(e); return true;
        case TOVA_DOM_BIND_TYPE_ATTR_NODE: AttrNode(e); return true;
        case TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT: Object(e, "SIMP OBJ  "); return true;
        case TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT:
            Object(e, "COMP OBJ  ");
            Argument(e);
            return true;
        case TOVA_DOM_BIND_TYPE_INDEXED_OBJECT:
            fPrint("INDEXED OBJ  %sObj = %x, class = %s, Parent obj = %x, index = %x", Access(e), unsigned(e->fObj),
                   Interface(e->fObj), unsigned(TJSObject(e->fKey.fWords[0])), unsigned(e->fKey.fArgument));
            return true;
        case TOVA_DOM_BIND_TYPE_SIMPLE_LIST:
        case TOVA_DOM_BIND_TYPE_COMPLEX_LIST:
            Object(e, e->fKey.fType == TOVA_DOM_BIND_TYPE_SIMPLE_LIST ? "SIMP LIST " : "COMP LIST ");
            Argument(e);
            List(e);
            return true;
        case TOVA_DOM_BIND_TYPE_TAGNAME_LIST: {
            Object(e, "TAGNAME LIST ");
            // The wildcard format has no conversion, so its argument goes unused, which
            // printf-style calls allow. The temporary string lives until the call is over.
            fPrint(e->fKey.fURI ? ", uri = %s" : ", uri = *", Fixed(e->fKey.fURI).c_str());
            fPrint(e->fKey.fLocalName ? ", local = %s" : ", local = *", Fixed(e->fKey.fLocalName).c_str());
            List(e);
            return true;
        }
        default: return false;
        }
    }
};

}  // namespace

void TDOMBind_DumpBindingTable(TDOMBind* bind)
{
    const TDOMBindDebugPrint print = bind && bind->fClass ? bind->fClass->fDebugPrint : nullptr;
    if (!print)
        return;
    const Printer p{print, bind, bind->fScriptEngineClass};
    // Counts the entry records alone, rounded up to whole kilobytes below: 4000 bytes give (4000 +
    // 1023) / 1024 = 4, printed as 4096.
    const int32_t bytes = bind->fEntryCount * int32_t(sizeof(TDOMBindEntry));
    print("-- dump DOM binding table -- (total memory usage = %d bytes)\r\n", (bytes + 1023) / 1024 * 1024);
    int32_t counts[TOVA_DOM_BIND_BUCKETS] = {};
    for (int32_t chain = 0; chain < TDOMBind_ChainCount(bind); ++chain)
        for (const TDOMBindEntry* e = *TDOMBind_ChainAt(bind, chain); e; e = e->fLink) {
            // Counts go by the chain's bucket and include entries that print nothing, so the total
            // can exceed the number of entries listed.
            ++counts[TDOMBind_ChainBucket(bind, chain)];
            if (p.Entry(e))
                print("\r\n");
        }
    int32_t total = 0;
    for (int32_t i = 0; i < TOVA_DOM_BIND_BUCKETS; ++i) {
        total += counts[i];
        if (counts[i] > 0)
            print("---- [%d] %d entries ----\r\n", i, counts[i]);
    }
    // Both divisions drop the remainder. Were there four buckets holding 3, 0, 1 and 1, the total
    // 5 would give average 1, squares 4 + 1 + 0 + 0 = 5 and a printed sigma^2 of 1. Empty buckets
    // count here, though the lines above skip them.
    const int32_t average = total / TOVA_DOM_BIND_BUCKETS;
    int32_t squares = 0;
    for (const int32_t count : counts)
        squares += (count - average) * (count - average);
    print("total = %d, average = %d, sigma^2 = %d\r\n", total, average, squares / TOVA_DOM_BIND_BUCKETS);
}
