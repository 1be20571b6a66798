// DOM bindings: the DOM script classes and their property dispatch.
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_plugin.h"

#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_func.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/dom/tova_dom1_controls.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom_debug.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_factory.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/dom/tova_dom_node.h"
#include "tova/libwww/dom/tova_dom_redirect.h"

namespace {

// The engine's context options the DOM hooks read.
enum : uint32_t {
    kOptionCompatibility = 0x4,      // "version" is offered; hidden attributes enumerate
    kOptionReadOnlyOverride = 0x10,  // some writable attributes report read-only
    kOptionInputCheck = 0x20,        // negative sizes of text fields are ignored
};

// The engine's property flags a DOM attribute reports.
constexpr uint32_t kFlagReadOnly = 1;
constexpr uint32_t kFlagAttr8 = 32;
constexpr uint32_t kFlagAttr10 = 64;

// The user word of a method function object that names its record (word 0
// is the engine's native argument).
constexpr int32_t kMethodRecordWord = 1;

// Enumeration past the own properties: the cursor's last-property word
// counts the attribute names delivered, marked apart from a property block.
constexpr uint32_t kEnumAttributes = 0x80000000u;

constexpr int32_t kNameMax = 128;

// A property name's text; false for a name longer than any attribute's.
bool NameText(TJSFixed name, char (&buffer)[kNameMax], int32_t* length)
{
    *length = TJSCore_FixedCopy(name, buffer, kNameMax - 1);
    if (*length >= kNameMax - 1)
        return false;
    buffer[*length] = 0;
    return true;
}

bool NameIs(TJSFixed name, const char* text)
{
    char buffer[kNameMax];
    int32_t length;
    return NameText(name, buffer, &length) && std::strcmp(buffer, text) == 0;
}

TDOMBindClass* ClassOf(TJSThread* thr) { return TDOMBindClass_OfEngine(thr->fClass); }

uint32_t Options(TJSThread* thr) { return thr->fContext ? thr->fContext->fOptions : 0; }

// The attribute of that name on the object's interface, with its handler.
const TDOMAttrRecord* FindAttribute(TJSThread* thr, int32_t interface_id, TJSFixed name, TDOMAttrHandler* handler)
{
    *handler = nullptr;
    const TDOMIfModule* module = DOMIF_Module(ClassOf(thr), interface_id);
    char buffer[kNameMax];
    int32_t length;
    if (!module || !module->fAttrLookup || !NameText(name, buffer, &length))
        return nullptr;
    const TDOMAttrRecord* record = module->fAttrLookup(module, buffer, length, handler);
    if (record && module->fIsMember(record->fInterfaces, DOMIF_GetIndex(interface_id)))
        return record;
    *handler = nullptr;
    return nullptr;
}

const TDOMMethodRecord* FindMethod(TJSThread* thr, int32_t interface_id, TJSFixed name, TJSNative* routine)
{
    *routine = nullptr;
    const TDOMIfModule* module = DOMIF_Module(ClassOf(thr), interface_id);
    char buffer[kNameMax];
    int32_t length;
    if (!module || !module->fMethodLookup || !NameText(name, buffer, &length))
        return nullptr;
    const TDOMMethodRecord* record = module->fMethodLookup(module, buffer, length, routine);
    if (record && module->fIsMember(record->fInterfaces, DOMIF_GetIndex(interface_id)))
        return record;
    *routine = nullptr;
    return nullptr;
}

// Valid-and-own test: own when the object's window is the running thread's
// own; otherwise valid when of the class and its window still valid.
enum class Standing { kInvalid, kValid, kOwn };
Standing StandingOf(TJSThread* thr, TJSObject obj, int32_t class_id)
{
    TJSClass* engine = thr->fClass;
    const TDOMBind* self = TDOMBind_OfThread(thr);
    if (self && self->fSelfWindowPix && TDOMObj_GetWindowPix(engine, obj) == self->fSelfWindowPix)
        return Standing::kOwn;
    bool valid = false;
    switch (class_id) {
    case TOVA_DOM_CLASS_OBJECT: valid = TDOMObj_IsValidDOMObj(engine, obj); break;
    case TOVA_DOM_CLASS_CLASS: valid = TDOMObj_IsValidClassObj(engine, obj); break;
    default: valid = TDOMObj_IsValidPrototypeObj(engine, obj); break;
    }
    return valid ? Standing::kValid : Standing::kInvalid;
}

bool Allowed(TJSThread* thr, TJSObject obj, Standing standing, const char* record, int32_t mode)
{
    return standing == Standing::kOwn || TDOMAccess_Check(thr, obj, record, mode);
}

// The access is refused: the security error, and the hook answers 0.
bool Refuse(TJSThread* thr)
{
    DOM_ThrowInhibitedError(thr);
    return false;
}

// A button-like input's name (check box, radio button, submit, reset: input
// types 2 to 5) is the page's own in the read-only-override mode.
bool InputNameFixed(TJSThread* thr, TJSObject obj)
{
    TJSString type = 0;
    if (TDOMAttr_ReadByName(thr, obj, "type", 4, &type) != 0 || !type)
        return false;
    const int32_t id = WWWUtil_InputTypeID(TJSList_Lock(type), TJSList_Length(type));
    TJSString_Unlock(type);
    TJSString_Release(type, -1);
    return id >= 2 && id <= 5;
}

bool ReadOnlyOverride(TJSThread* thr, TJSObject obj, int32_t interface_id, const char* name)
{
    struct Row {
        int32_t fInterface;
        const char* fName;
    };
    static constexpr Row kRows[] = {
        {TOVA_DOM1_IF_HTMLDOCUMENT, "title"},
        {TOVA_DOM1_IF_HTMLSELECTELEMENT, "length"},
        {TOVA_DOM1_IF_HTMLOPTIONELEMENT, "defaultSelected"},
        {TOVA_DOM1_IF_HTMLINPUTELEMENT, "defaultChecked"},
        {TOVA_DOM1_IF_HTMLINPUTELEMENT, "defaultValue"},
        {TOVA_DOM1_IF_HTMLIMAGEELEMENT, "border"},
        {TOVA_DOM1_IF_HTMLIMAGEELEMENT, "height"},
        {TOVA_DOM1_IF_HTMLIMAGEELEMENT, "hspace"},
        {TOVA_DOM1_IF_HTMLIMAGEELEMENT, "name"},
        {TOVA_DOM1_IF_HTMLIMAGEELEMENT, "vspace"},
        {TOVA_DOM1_IF_HTMLIMAGEELEMENT, "width"},
    };
    if (!(Options(thr) & kOptionReadOnlyOverride))
        return false;
    for (const Row& row : kRows)
        if (row.fInterface == interface_id && std::strcmp(row.fName, name) == 0)
            return true;
    return interface_id == TOVA_DOM1_IF_HTMLINPUTELEMENT && std::strcmp(name, "name") == 0 &&
           InputNameFixed(thr, obj);
}

// Another window's object is checked as a whole only for what scripts put on
// it; its attributes and methods are checked each by its record, so that
// the names a window lets other origins read stay readable.
bool OwnProperty(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    return TJSObjObj_Has(thr, obj, name);
}

// ---- DOM object and instance ------------------------------------------------------------
bool DOMGet(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    const Standing standing = StandingOf(thr, obj, TOVA_DOM_CLASS_OBJECT);
    if (standing == Standing::kInvalid)
        return false;
    if (OwnProperty(thr, obj, name)) {
        if (!Allowed(thr, obj, standing, nullptr, TOVA_DOM_MODE_READ))
            return Refuse(thr);
        return TJSObjObj_Get(thr, obj, name, out);
    }
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, obj);
    // A document's forms and pictures and a form's controls are named by the
    // page: such a name hides the attribute (a control named "length" is
    // what its form's length reads). Methods are the prototype's and stay.
    const bool named_first =
        interface_id == TOVA_DOM1_IF_HTMLDOCUMENT || interface_id == TOVA_DOM1_IF_HTMLFORMELEMENT;
    // An item found by its name or place is the object's page's as much as
    // an attribute is: another site gets it only as the rules give the
    // object itself. A window's frames stay reachable by their names and
    // places.
    enum class Named { kNone, kFound, kRefused };
    auto named_item = [&]() {
        if (TDOMBind_NamedItem(thr, obj, name, out) != 1)
            return Named::kNone;
        if (interface_id == TOVA_DOM0_IF_WINDOW || interface_id == TOVA_DOM0_IF_WINDOWCOLLECTION ||
            Allowed(thr, obj, standing, nullptr, TOVA_DOM_MODE_READ))
            return Named::kFound;
        TJSValue_Release(out);
        TJSValue_SetUndefined(out);
        return Named::kRefused;
    };
    Named named = named_first ? named_item() : Named::kNone;
    if (named != Named::kNone)
        return named == Named::kFound || Refuse(thr);
    TDOMAttrHandler handler;
    const TDOMAttrRecord* record = FindAttribute(thr, interface_id, name, &handler);
    if (!record) {
        named = named_first ? Named::kNone : named_item();
        if (named != Named::kNone)
            return named == Named::kFound || Refuse(thr);
        TDOMBind* bind = TDOMObj_GetBind(thr->fClass, obj);
        return NameIs(name, "debugPrint") && bind && TDOMBind_DebugPrintFunction(thr, bind, out);
    }
    if (!handler)
        return false;
    if (!Allowed(thr, obj, standing, record->fName, TOVA_DOM_MODE_READ))
        return Refuse(thr);
    TDOMBind* bind = TDOMObj_GetBind(thr->fClass, obj);
    return handler(thr, bind, obj, interface_id, record, out, TOVA_DOM_MODE_READ) == 1;
}

// An own property's read-only bit, marked found; 0 when there is none.
uint32_t OwnAttributes(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    uint32_t attrs;
    if (TJSObjObj_GetAttributes(thr, obj, name, &attrs) != 0)
        return TOVA_DOM_ATTRS_NONE;
    return JS_ATTR_FOUND | (attrs & kFlagReadOnly);
}

uint32_t DOMGetAttributes(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    const Standing standing = StandingOf(thr, obj, TOVA_DOM_CLASS_OBJECT);
    if (standing == Standing::kInvalid)
        return TOVA_DOM_ATTRS_NONE;
    if (const uint32_t own = OwnAttributes(thr, obj, name))
        return own;
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, obj);
    TDOMAttrHandler handler;
    const TDOMAttrRecord* record = FindAttribute(thr, interface_id, name, &handler);
    if (!record) {
        uint32_t plugin = 0;
        if (TNSPluginNDC_PutElementProperty(thr, obj, name, nullptr, &plugin) == 0)
            return plugin == 1 ? JS_ATTR_FOUND | kFlagReadOnly : JS_ATTR_FOUND;
        if ((Options(thr) & kOptionCompatibility) && NameIs(name, "version"))
            return JS_ATTR_FOUND | kFlagReadOnly;
        return TOVA_DOM_ATTRS_NONE;
    }
    if (!Allowed(thr, obj, standing, record->fName, TOVA_DOM_MODE_WRITE))
        return TOVA_DOM_ATTRS_NONE;
    if (ReadOnlyOverride(thr, obj, interface_id, record->fName))
        return JS_ATTR_FOUND | kFlagReadOnly;
    uint32_t flags = JS_ATTR_FOUND;
    if (record->fFlags & TOVA_DOM_ATTR_READONLY)
        flags |= kFlagReadOnly;
    if ((record->fFlags & TOVA_DOM_ATTR_PROBE) && handler &&
        handler(thr, TDOMObj_GetBind(thr->fClass, obj), obj, interface_id, record, nullptr, TOVA_DOM_MODE_WRITE) == 0)
        flags |= kFlagReadOnly;
    if (record->fFlags & TOVA_DOM_ATTR_FLAG8)
        flags |= kFlagAttr8;
    if (record->fFlags & TOVA_DOM_ATTR_FLAG10)
        flags |= kFlagAttr10;
    return flags;
}

// The can-put answer: an own property's first; a writable attribute then
// hands the engine its value hint (a string for a string-valued one, a
// number for a number-valued one), so that an object assigned to it is
// converted through its own toString or valueOf before the put. Without
// the hint the put saw the object and wrote its default text. Read-only
// attributes stay their handlers' to refuse (some take a write all the
// same, a script element's text), and ask for no conversion.
int32_t DOMReadOnlyOwn(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    const int32_t own = TJSObject_ReadOnlyOwn(thr, obj, name);
    if (own != 0x10)
        return own;
    const uint32_t got = DOMGetAttributes(thr, obj, name);
    if (!(got & JS_ATTR_FOUND))
        return 0x10;
    return (got & kFlagReadOnly) ? 0 : int32_t(got & (kFlagAttr8 | kFlagAttr10));
}

bool NegativeSizeIgnored(TJSThread* thr, int32_t interface_id, const char* name, const TJSValue* v)
{
    if (!(Options(thr) & kOptionInputCheck) || TJSValue_Double(v) >= 0)
        return false;
    if (interface_id == TOVA_DOM1_IF_HTMLINPUTELEMENT)
        return std::strcmp(name, "maxLength") == 0 || std::strcmp(name, "size") == 0;
    if (interface_id == TOVA_DOM1_IF_HTMLTEXTAREAELEMENT)
        return std::strcmp(name, "cols") == 0 || std::strcmp(name, "rows") == 0;
    return false;
}

bool WindowValue(TJSThread* thr, const TJSValue* v)
{
    if (v->fKind != JS_PRM_OBJECT)
        return false;
    const TJSObject value = TJSObject(v->fWord1);
    return (TDOMObj_IsValidDOMObj(thr->fClass, value) || TDOMObj_IsValidRedirectObj(thr->fClass, value)) &&
           TDOMObj_GetInterface(thr->fClass, value) == TOVA_DOM0_IF_WINDOW;
}

bool DOMPut(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t flags)
{
    const Standing standing = StandingOf(thr, obj, TOVA_DOM_CLASS_OBJECT);
    if (standing == Standing::kInvalid) {
        DOM_ThrowInternalError(thr, 5);
        return false;
    }
    // Another window stored here is kept as this window sees it: the global
    // object of a pane is only its own, others reach it through a redirect.
    TJSValue converted;
    if (WindowValue(thr, v)) {
        const int32_t made = TDOMBind_WindowValueForPane(thr, v, TDOMObj_GetPane(thr->fClass, obj), &converted);
        if (made == TOVA_E_NOMEM)
            return false;
        if (made == TOVA_E_WOULDBLOCK) {
            tovaDebugPrintfPeer("Window DOM binding is not ready\n");
            TJSThread_RequestBreak(thr);
            return true;
        }
        if (made == TOVA_E_OK)
            v = &converted;
    }
    if (flags & JS_ATTR_FOUND) {
        const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, obj);
        TDOMAttrHandler handler;
        const TDOMAttrRecord* record = FindAttribute(thr, interface_id, name, &handler);
        if (record) {
            if (!Allowed(thr, obj, standing, record->fName, TOVA_DOM_MODE_WRITE))
                return Refuse(thr);
            // Reported read-only, the attribute takes no write: its handler
            // would take one.
            if (ReadOnlyOverride(thr, obj, interface_id, record->fName))
                return true;
            if (handler && !(v->fKind <= JS_PRM_NEGZERO && NegativeSizeIgnored(thr, interface_id, record->fName, v))) {
                TJSValue value = *v;
                (void)handler(thr, TDOMObj_GetBind(thr->fClass, obj), obj, interface_id, record, &value,
                              TOVA_DOM_MODE_WRITE);
                // A read-only attribute's handler reads whatever the mode:
                // the value it left in the slot is this put's to release.
                if ((record->fFlags & TOVA_DOM_ATTR_READONLY) &&
                    (value.fKind != v->fKind || value.fWord1 != v->fWord1))
                    TJSValue_Release(&value);
            }
            return !TJSThread_HasMemoryError(thr);
        }
    }
    if (!Allowed(thr, obj, standing, nullptr, TOVA_DOM_MODE_WRITE))
        return Refuse(thr);
    // A select's options are put in place by their index, not kept as properties.
    char text[kNameMax];
    int32_t length = 0;
    if (NameText(name, text, &length) && TDOMControl_SetOptionAtIndex(thr, obj, text, length, v) == TOVA_E_OK)
        return !TJSThread_HasMemoryError(thr);
    uint32_t plugin = 0;
    if (TNSPluginNDC_PutElementProperty(thr, obj, name, v, &plugin) != -5)
        return !TJSThread_HasMemoryError(thr);
    // A declaration's attributes pass on; the DOM's own bits do not.
    return TJSObjObj_Put(thr, obj, name, v, flags & (JS_ATTR_READONLY | JS_ATTR_DONTENUM | JS_ATTR_DONTDELETE));
}

// An expando of a page's own object is written in place, without the put's
// lookups; a name an attribute serves, another window's object and a Window
// value (which the put converts) take the put. A named item is not asked
// for: the put stores such a name as the same own property, and the lookup
// waits while the parser may still bring an element of that name, which
// would hold up every assignment of a script that loops over its globals
// while the page loads.
int32_t DOMUpdate(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v)
{
    if (StandingOf(thr, obj, TOVA_DOM_CLASS_OBJECT) != Standing::kOwn || !OwnProperty(thr, obj, name) ||
        WindowValue(thr, v))
        return kTJSOwnUpdate_NotSupported;
    TDOMAttrHandler handler;
    if (FindAttribute(thr, TDOMObj_GetInterface(thr->fClass, obj), name, &handler))
        return kTJSOwnUpdate_NotSupported;
    return TJSObjObj_Update(thr, obj, name, v);
}

bool DOMHas(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    if (StandingOf(thr, obj, TOVA_DOM_CLASS_OBJECT) == Standing::kInvalid)
        return false;
    if (TJSObjObj_Has(thr, obj, name))
        return true;
    TDOMAttrHandler handler;
    if (FindAttribute(thr, TDOMObj_GetInterface(thr->fClass, obj), name, &handler) || NameIs(name, "debugPrint"))
        return true;
    uint32_t plugin = 0;
    if (TNSPluginNDC_PutElementProperty(thr, obj, name, nullptr, &plugin) == 0)
        return true;
    // A window's element already in the page is there for good; only the
    // value waits for the rest of the page, which the read does. A
    // declaration, which cannot wait, keeps the element.
    if (TDOMObj_GetInterface(thr->fClass, obj) == TOVA_DOM0_IF_WINDOW) {
        char text[kNameMax];
        int32_t length = 0;
        if (NameText(name, text, &length) && TDOMFactory_WindowNamesElement(thr, obj, text, length))
            return true;
    }
    // Names resolve through scopes by this answer: a window's constructors
    // and a list's items must be found here to be read at all.
    TJSValue value;
    TJSValue_SetUndefined(&value);
    const bool named = TDOMBind_NamedItem(thr, obj, name, &value) == 1;
    TJSValue_Release(&value);
    return named;
}

bool DOMDelete(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    const Standing standing = StandingOf(thr, obj, TOVA_DOM_CLASS_OBJECT);
    if (standing == Standing::kInvalid)
        return false;
    if (!Allowed(thr, obj, standing, nullptr, TOVA_DOM_MODE_WRITE))
        return Refuse(thr);
    return TJSObjObj_Delete(thr, obj, name);
}

TJSFixed DOMEnumNext(TJSThread* thr, TJSObject obj, TJSEnumCursor* cursor)
{
    if (StandingOf(thr, obj, TOVA_DOM_CLASS_OBJECT) == Standing::kInvalid)
        return 0;
    if (!(cursor->fLast & kEnumAttributes)) {
        if (const TJSFixed own = TJSObjObj_Enumerate(thr, obj, cursor))
            return own;
        cursor->fLast = kEnumAttributes;
    }
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, obj);
    const TDOMIfModule* module = DOMIF_Module(ClassOf(thr), interface_id);
    if (!module || !module->fAttrLookup)
        return 0;
    const bool hidden_too = (Options(thr) & kOptionCompatibility) != 0;
    for (int32_t index = int32_t(cursor->fLast & ~kEnumAttributes);; ++index) {
        TDOMAttrHandler handler;
        const TDOMAttrRecord* record = module->fAttrLookup(module, nullptr, index, &handler);
        if (!record)
            return 0;
        cursor->fLast = kEnumAttributes | uint32_t(index + 1);
        if (!module->fIsMember(record->fInterfaces, DOMIF_GetIndex(interface_id)))
            continue;
        if ((record->fFlags & TOVA_DOM_ATTR_NOENUM) && !hidden_too)
            continue;
        const TJSFixed name = TJSCore_FixedNew(record->fName, int32_t(std::strlen(record->fName)), kTJSCategory_JS);
        if (!name)
            TJSThread_SetMemoryError(thr);
        return name;
    }
}

// A DOM object going away takes its entry with it, so that the item's next
// object is a new one. Collection runs finalisers of several dead objects in
// one sweep: this one touches only its own entry and its window.
void DOMFinalize(TJSClass* engine, TJSObject obj)
{
    if (!TDOMNode_CollectDetachedSubtree(engine, obj))
        TDOMBind_FreeEntryOfObject(engine, obj);
}

// What a live DOM object keeps alive: a list its owner and its cached items,
// an object made for a parent that parent, a style its node, an attribute
// node its owner. Marking only: the collector may be sweeping other dead
// objects, and nothing here may touch one.
void DOMMark(TJSClass* engine, TJSObject obj)
{
    const auto* entry =
        reinterpret_cast<const TDOMBindEntry*>(TJSObject_UserWord(engine, obj, TOVA_DOMOBJ_WORD_BIND_PIX));
    if (!entry || !TJSObject_UserWord(engine, obj, TOVA_DOMOBJ_WORD_BIND))
        return;
    switch (entry->fKey.fType) {
    case TOVA_DOM_BIND_TYPE_SIMPLE_LIST:
    case TOVA_DOM_BIND_TYPE_TAGNAME_LIST:
    case TOVA_DOM_BIND_TYPE_COMPLEX_LIST: TDOMList_MarkChildren(engine, entry); break;
    case TOVA_DOM_BIND_TYPE_STYLE:
    case TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT:
    case TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT:
    case TOVA_DOM_BIND_TYPE_INDEXED_OBJECT: TJSObject_Mark(engine, TJSObject(entry->fKey.fWords[0])); break;
    case TOVA_DOM_BIND_TYPE_ATTR_NODE: TJSObject_Mark(engine, TJSObject(entry->fKey.fWords[1])); break;
    case TOVA_DOM_BIND_TYPE_NODE:
        TDOMNode_MarkAttributeMap(engine, entry);
        TDOMNode_MarkDetachedNeighbour(engine, entry);
        break;
    default: break;
    }
}

// ---- Class objects ----------------------------------------------------------------------
constexpr int32_t kEventInterface = 14;

constexpr TDOMConstant kConstants[] = {
    {"ELEMENT_NODE", TOVA_DOM1_IF_NODE, 1},
    {"ATTRIBUTE_NODE", TOVA_DOM1_IF_NODE, 2},
    {"TEXT_NODE", TOVA_DOM1_IF_NODE, 3},
    {"CDATA_SECTION_NODE", TOVA_DOM1_IF_NODE, 4},
    {"ENTITY_REFERENCE_NODE", TOVA_DOM1_IF_NODE, 5},
    {"ENTITY_NODE", TOVA_DOM1_IF_NODE, 6},
    {"PROCESSING_INSTRUCTION_NODE", TOVA_DOM1_IF_NODE, 7},
    {"COMMENT_NODE", TOVA_DOM1_IF_NODE, 8},
    {"DOCUMENT_NODE", TOVA_DOM1_IF_NODE, 9},
    {"DOCUMENT_TYPE_NODE", TOVA_DOM1_IF_NODE, 10},
    {"DOCUMENT_FRAGMENT_NODE", TOVA_DOM1_IF_NODE, 11},
    {"NOTATION_NODE", TOVA_DOM1_IF_NODE, 12},
    {"CAPTURING_PHASE", kEventInterface, 1},
    {"AT_TARGET", kEventInterface, 2},
    {"BUBBLING_PHASE", kEventInterface, 3},
};

// The constant of that name on the class object's own interface: a
// constant is not inherited (Element.ELEMENT_NODE is undefined).
const TDOMConstant* ConstantOf(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    char buffer[kNameMax];
    int32_t length;
    if (!NameText(name, buffer, &length))
        return nullptr;
    const TDOMConstant* constant = TDOMClass_FindConstant(buffer, length);
    return constant && constant->fInterface == TDOMObj_GetInterface(thr->fClass, obj) ? constant : nullptr;
}

bool ClassGet(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    const Standing standing = StandingOf(thr, obj, TOVA_DOM_CLASS_CLASS);
    if (standing == Standing::kInvalid)
        return false;
    if (!Allowed(thr, obj, standing, nullptr, TOVA_DOM_MODE_READ))
        return Refuse(thr);
    if (TJSObjObj_Get(thr, obj, name, out))
        return true;
    if (!NameIs(name, "prototype")) {
        const TDOMConstant* constant = ConstantOf(thr, obj, name);
        if (!constant)
            return false;
        TJSValue_SetInt(out, constant->fValue);
        return true;
    }
    const TJSObject prototype = TDOMClass_PrototypeObject(ClassOf(thr), thr, TDOMObj_GetWindowPix(thr->fClass, obj),
                                                          TDOMObj_GetInterface(thr->fClass, obj));
    if (!prototype)
        return false;
    TJSValue_SetObject(out, thr->fClass, prototype);
    return true;
}

bool ClassPut(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t)
{
    const Standing standing = StandingOf(thr, obj, TOVA_DOM_CLASS_CLASS);
    if (standing == Standing::kInvalid) {
        DOM_ThrowInternalError(thr, 5);
        return false;
    }
    if (!Allowed(thr, obj, standing, nullptr, TOVA_DOM_MODE_WRITE))
        return Refuse(thr);
    return TJSObjObj_Put(thr, obj, name, v, 0);
}

bool ClassHas(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    return TJSObjObj_Has(thr, obj, name) || NameIs(name, "prototype") || ConstantOf(thr, obj, name);
}

void ClassFinalize(TJSClass*, TJSObject)
{
    TOVA_ASSERT_MSG(tova_false, "a class or prototype object is kept for its binding's life");
}

// ---- Prototype objects ------------------------------------------------------------------
bool PrototypeGet(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    const Standing standing = StandingOf(thr, obj, TOVA_DOM_CLASS_PROTOTYPE);
    if (standing == Standing::kInvalid)
        return false;
    if (OwnProperty(thr, obj, name)) {
        if (!Allowed(thr, obj, standing, nullptr, TOVA_DOM_MODE_READ))
            return Refuse(thr);
        return TJSObjObj_Get(thr, obj, name, out);
    }
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, obj);
    TJSNative routine;
    const TDOMMethodRecord* record = FindMethod(thr, interface_id, name, &routine);
    if (!record)
        return false;
    if (!Allowed(thr, obj, standing, record->fName, TOVA_DOM_MODE_CALL))
        return Refuse(thr);
    const TJSObject method = TDOMClass_MethodObject(thr, ClassOf(thr), TDOMObj_GetWindowPix(thr->fClass, obj),
                                                    interface_id, record, routine);
    if (!method)
        return false;
    TJSValue_SetObject(out, thr->fClass, method);
    return true;
}

uint32_t PrototypeGetAttributes(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    if (const uint32_t own = OwnAttributes(thr, obj, name))
        return own;
    TJSNative routine;
    return FindMethod(thr, TDOMObj_GetInterface(thr->fClass, obj), name, &routine) ? JS_ATTR_FOUND
                                                                                    : TOVA_DOM_ATTRS_NONE;
}

bool PrototypeHas(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    if (TJSObjObj_Has(thr, obj, name))
        return true;
    TJSNative routine;
    return FindMethod(thr, TDOMObj_GetInterface(thr->fClass, obj), name, &routine) != nullptr;
}

TJSFixed PrototypeEnumNext(TJSThread* thr, TJSObject obj, TJSEnumCursor* cursor)
{
    if (!(cursor->fLast & kEnumAttributes)) {
        if (const TJSFixed own = TJSObjObj_Enumerate(thr, obj, cursor))
            return own;
        cursor->fLast = kEnumAttributes;
    }
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, obj);
    const TDOMIfModule* module = DOMIF_Module(ClassOf(thr), interface_id);
    for (int32_t index = int32_t(cursor->fLast & ~kEnumAttributes);; ++index) {
        TJSNative routine;
        const TDOMMethodRecord* record =
            module && module->fMethodLookup ? module->fMethodLookup(module, nullptr, index, &routine) : nullptr;
        const char* text = record ? record->fName : nullptr;
        if (!record) {
            // One more name after the last method in compatibility mode.
            const bool version_left = (Options(thr) & kOptionCompatibility) && !(cursor->fLast & 0x40000000u);
            if (!version_left)
                return 0;
            cursor->fLast |= 0x40000000u;
            text = "version";
        } else {
            cursor->fLast = kEnumAttributes | uint32_t(index + 1);
            if (!module->fIsMember(record->fInterfaces, DOMIF_GetIndex(interface_id)))
                continue;
        }
        const TJSFixed name = TJSCore_FixedNew(text, int32_t(std::strlen(text)), kTJSCategory_JS);
        if (!name)
            TJSThread_SetMemoryError(thr);
        return name;
    }
}

// ---- Detached objects -------------------------------------------------------------------
void DetachedFinalize(TJSClass* engine, TJSObject obj)
{
    TDOMWindowEntry* window =
        reinterpret_cast<TDOMWindowEntry*>(TJSObject_UserWord(engine, obj, TOVA_DOMOBJ_WORD_WINDOW_PIX));
    if (!window)
        return;
    TJSObject_SetUserWord(engine, obj, TOVA_DOMOBJ_WORD_WINDOW_PIX, 0);
    if (TDOMBindClass* klass = TDOMBindClass_OfEngine(engine))
        TDOMBind_WindowEntryReference(klass, window, -1);
}

// The host's name for the object when it gives one, else its interface's.
const char* DOMClassName(TJSClass* engine, TJSObject obj)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    if (!klass)
        return nullptr;
    if (const char* host = klass->fClassNameHook ? klass->fClassNameHook(engine, obj) : nullptr)
        return host;
    return DOMIF_Name(klass, TDOMObj_GetInterface(engine, obj));
}

// The document's whole collection is there for the scripts that use it,
// but a test for it finds nothing, so that such scripts take the standard
// path.
bool DOMUndetectable(TJSClass* engine, TJSObject obj)
{
    if (TDOMObj_GetInterface(engine, obj) != TOVA_DOM1_IF_HTMLCOLLECTION)
        return false;
    const TDOMBindEntry* entry = TDOMObj_GetBindPix(engine, obj);
    const TDOMWindowEntry* window = TDOMObj_GetWindowPix(engine, obj);
    return entry && entry->fKey.fType == TOVA_DOM_BIND_TYPE_SIMPLE_LIST &&
           entry->fKey.fWords[1] == uintptr_t(TOVA_DOM1_ATTR_TOKEN_ALL) && window &&
           !(window->fFlags & TOVA_DOM_WINDOW_INVALID);
}

constexpr TJSClassOps MakeDOMObjectClass(bool instance)
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fGetOwn = DOMGet;
    ops.fPutOwn = DOMPut;
    ops.fHasOwn = DOMHas;
    ops.fDeleteOwn = DOMDelete;
    ops.fEnumNextOwn = DOMEnumNext;
    ops.fGetAttributes = DOMGetAttributes;
    ops.fReadOnlyOwn = DOMReadOnlyOwn;
    ops.fFinalize = instance ? nullptr : DOMFinalize;
    ops.fMarkChildren = instance ? nullptr : DOMMark;
    ops.fKeepAlive = instance ? nullptr : TDOMNode_KeepAlive;
    ops.fClassNameOf = DOMClassName;
    ops.fTypeOfOf = TDOMClass_HostTypeOf;
    ops.fIsUndetectable = instance ? nullptr : DOMUndetectable;
    ops.fOwnPropertyUpdate = instance ? nullptr : DOMUpdate;
    ops.fClassId = TOVA_DOM_CLASS_OBJECT;
    return ops;
}

constexpr TJSClassOps MakeClassObjectClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "class";
    ops.fGetOwn = ClassGet;
    ops.fPutOwn = ClassPut;
    ops.fHasOwn = ClassHas;
    ops.fFinalize = ClassFinalize;
    // `node instanceof Element` asks for the class's prototype in the node's
    // chain, as of a constructor function.
    ops.fHasInstance = TJSFunction_HasInstance;
    ops.fTypeOfOf = TDOMClass_HostTypeOf;
    ops.fClassId = TOVA_DOM_CLASS_CLASS;
    return ops;
}

constexpr TJSClassOps MakePrototypeClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "prototype";
    ops.fGetOwn = PrototypeGet;
    ops.fPutOwn = ClassPut;
    ops.fHasOwn = PrototypeHas;
    ops.fEnumNextOwn = PrototypeEnumNext;
    ops.fGetAttributes = PrototypeGetAttributes;
    ops.fFinalize = ClassFinalize;
    ops.fClassId = TOVA_DOM_CLASS_PROTOTYPE;
    return ops;
}

constexpr TJSClassOps MakeDetachedClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fFinalize = DetachedFinalize;
    ops.fClassId = TOVA_DOM_CLASS_DETACHED;
    return ops;
}

// A new object of a DOM class with the binding, the interface and the
// prototype, holding its maker's lock; nil when short.
TJSObject NewDOMObject(TDOMBind* bind, const TJSClassOps* ops, int32_t interface_id, TJSObject prototype)
{
    TJSClass* engine = bind->fScriptEngineClass;
    const TJSObject obj = TJSObject_New(engine, bind->fScriptContext, TOVA_JSGC_GEN_TEMPORARY);
    if (!obj)
        return 0;
    TJSObject_SetClass(engine, obj, ops);
    TJSObject_SetPrototype(engine, obj, prototype);
    TDOMObj_SetInterface(engine, obj, interface_id);
    TDOMObj_SetBind(engine, obj, bind);
    return obj;
}

// An object made but not yet in the table: its finalisation has no entry
// to release.
void DisposeUnbound(TJSClass* engine, TJSObject obj)
{
    TJSObject_SetUserWord(engine, obj, TOVA_DOMOBJ_WORD_BIND, 0);
    TJSObject_SetClass(engine, obj, &kTJSPlainObjectClass);
    TJSObject_Dispose(engine, obj);
    TJSObject_AddGCLock(engine, obj, -1);
}

// The find-or-create of the cached kinds (class and prototype objects): the
// entry keeps the object's lock for the binding's life.
TJSObject CachedObject(TDOMBind* bind, TJSThread* thread, int16_t type, int32_t interface_id, const TJSClassOps* ops,
                       TDOMWindowEntry* window, bool* made)
{
    *made = false;
    TDOMBindKey key{};
    key.fType = type;
    key.fFlags = TOVA_DOM_BIND_FLAG_READONLY;
    key.fWords[0] = uintptr_t(interface_id);
    if (const TJSObject found = TDOMBind_FindEntry(bind, &key))
        return found;
    const TJSObject standard = TJSContext_StandardPrototype(bind->fScriptContext, JS_CONTEXT_OBJECT_PROTOTYPE);
    const TJSObject obj = NewDOMObject(bind, ops, interface_id, standard);
    if (!obj || !TDOMBind_AddEntry(bind, &key, obj, window)) {
        if (obj)
            DisposeUnbound(bind->fScriptEngineClass, obj);
        TJSThread_SetMemoryError(thread);
        return 0;
    }
    *made = true;
    return obj;
}

TDOMBind* BindOfWindow(TDOMBindClass* klass, TJSThread* thread, TDOMWindowEntry* window)
{
    TDOMBind* bind = TDOMBind_BindingOfWindow(klass, window);
    return bind ? bind : TDOMBind_OfThread(thread);
}

}  // namespace

const TJSClassOps kTDOMObjectClass = MakeDOMObjectClass(false);
const TJSClassOps kTDOMInstanceClass = MakeDOMObjectClass(true);
const TJSClassOps kTDOMClassObjectClass = MakeClassObjectClass();
const TJSClassOps kTDOMPrototypeClass = MakePrototypeClass();
const TJSClassOps kTDOMDetachedClass = MakeDetachedClass();

void TDOMClass_Detach(TJSClass* engine, TJSObject object)
{
    TJSObject_SetClass(engine, object, &kTDOMDetachedClass);
    TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_BIND, 0);
    TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_BIND_PIX, 0);
    TJSObject_SetPrototype(engine, object, 0);
}

void TDOMClass_ReleaseListItems(TDOMBindEntry* entry)
{
    while (TDOMListItem* item = entry->fFirstItem) {
        entry->fFirstItem = item->fNext;
        tova_std_memory_free(item);
    }
    entry->fLastItem = nullptr;
    entry->fCount = 0;
    entry->fCursor = tova_pix_nil;
    entry->fWalkDone = tova_false;
    entry->fRemembered = tova_pix_nil;
    entry->fNoNames = tova_false;
}

void DOM_ThrowInternalError(TJSThread* thread, int32_t code)
{
    // The kind is the engine's error type: 5 is the TypeError scripts catch.
    const int32_t type = code >= kTJSError_Error && code <= kTJSError_URI ? code : kTJSError_Error;
    TJSThread_RaiseErrorMessage(thread, type, "DOM internal error %d", uintptr_t(code));
}

TJSObject TDOMClass_IndexedObject(TDOMBind* bind, TJSThread* thread, TJSObject owner, uintptr_t datum,
                                  int32_t interface_id, TJSValue* out)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_INDEXED_OBJECT;
    key.fFlags = TOVA_DOM_BIND_FLAG_READONLY;
    key.fWords[0] = uintptr_t(owner);
    key.fWords[1] = datum;
    return TDOMClass_FindOrCreateObject(bind, thread, &key, TDOMObj_GetWindowPix(thread->fClass, owner),
                                        interface_id, out);
}

TJSObject TDOMClass_FindOrCreateObject(TDOMBind* bind, TJSThread* thread, TDOMBindKey* key, TDOMWindowEntry* window,
                                       int32_t interface_id, TJSValue* out)
{
    TJSClass* engine = bind->fScriptEngineClass;
    if (const TJSObject found = TDOMBind_FindEntry(bind, key)) {
        TDOMBind_ReleaseKey(key);
        TJSValue_SetObject(out, engine, found);
        return found;
    }
    TJSObject prototype = 0;
    if (DOMIF_Module(bind->fClass, interface_id)) {
        prototype = TDOMClass_PrototypeObject(bind->fClass, thread, bind->fSelfWindowPix, interface_id);
        if (!prototype) {
            TDOMBind_ReleaseKey(key);
            TJSValue_SetUndefined(out);
            return 0;
        }
    } else {
        // An interface of no module has no methods: the context's standard prototype.
        prototype = TJSContext_StandardPrototype(bind->fScriptContext, JS_CONTEXT_OBJECT_PROTOTYPE);
    }
    const TJSObject obj = NewDOMObject(bind, &kTDOMObjectClass, interface_id, prototype);
    if (!obj || !TDOMBind_AddEntry(bind, key, obj, window)) {
        if (obj)
            DisposeUnbound(engine, obj);
        TDOMBind_ReleaseKey(key);
        TJSThread_SetMemoryError(thread);
        TJSValue_SetUndefined(out);
        return 0;
    }
    // Only the scripts that reach the object keep it.
    TJSObject_AddGCLock(engine, obj, -1);
    TJSValue_SetObject(out, engine, obj);
    return obj;
}

TJSObject TDOMClass_PrototypeObject(TDOMBindClass* klass, TJSThread* thread, TDOMWindowEntry* window,
                                    int32_t interface_id)
{
    TDOMBind* bind = BindOfWindow(klass, thread, window);
    if (!bind)
        return 0;
    bool made;
    const TJSObject first =
        CachedObject(bind, thread, TOVA_DOM_BIND_TYPE_PROTOTYPE, interface_id, &kTDOMPrototypeClass, window, &made);
    TJSObject child = first;
    // The chain stops at the first parent whose prototype was there: its own
    // chain was built when it was made.
    for (const TDOMIfInfo* info = DOMIF_Info(klass, interface_id); made && child && info && info->fParent >= 0;
         info = DOMIF_Info(klass, info->fParent)) {
        const TJSObject parent = CachedObject(bind, thread, TOVA_DOM_BIND_TYPE_PROTOTYPE, info->fParent,
                                              &kTDOMPrototypeClass, window, &made);
        if (!parent)
            return 0;
        TJSObject_SetPrototype(bind->fScriptEngineClass, child, parent);
        child = parent;
    }
    return first;
}

const TDOMConstant* TDOMClass_FindConstant(const char* name, int32_t length)
{
    for (const TDOMConstant& constant : kConstants)
        if (int32_t(std::strlen(constant.fName)) == length && std::memcmp(constant.fName, name, size_t(length)) == 0)
            return &constant;
    return nullptr;
}

TJSObject TDOMClass_ClassObject(TDOMBindClass*, TJSThread* thread, TDOMWindowEntry* window, int32_t interface_id)
{
    TDOMBind* bind = BindOfWindow(nullptr, thread, window);
    if (!bind)
        return 0;
    bool made;
    return CachedObject(bind, thread, TOVA_DOM_BIND_TYPE_CLASS, interface_id, &kTDOMClassObjectClass, window, &made);
}

TJSObject TDOMClass_InstanceOf(TJSThread* thread, TJSObject constructor)
{
    TJSValue prototype;
    if (!TJSObject_GetCS(thread, constructor, "prototype", &prototype) && TJSThread_HasError(thread))
        return 0;
    TJSClass* engine = thread->fClass;
    const TJSObject proto = prototype.fKind == JS_PRM_OBJECT ? TJSObject(prototype.fWord1) : 0;
    TJSValue_Release(&prototype);
    if (!proto || !TDOMObj_IsValidPrototypeObj(engine, proto)) {
        DOM_ThrowInternalError(thread, 5);
        return 0;
    }
    TDOMBind* bind = TDOMObj_GetBind(engine, proto);
    const TJSObject obj = NewDOMObject(bind, &kTDOMInstanceClass, TDOMObj_GetInterface(engine, proto), proto);
    if (!obj) {
        TJSThread_SetMemoryError(thread);
        return 0;
    }
    TDOMObj_SetWindowPix(engine, obj, bind->fSelfWindowPix);
    return obj;
}

TJSObject TDOMClass_MethodObject(TJSThread* thread, TDOMBindClass* klass, TDOMWindowEntry* window,
                                 int32_t interface_id, const TDOMMethodRecord* record, TJSNative routine)
{
    TDOMBind* bind = BindOfWindow(klass, thread, window);
    if (!bind)
        return 0;
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_METHOD;
    key.fWords[0] = reinterpret_cast<uintptr_t>(record);
    if (const TJSObject found = TDOMBind_FindEntry(bind, &key))
        return found;
    const TJSFixed name = TJSCore_FixedNew(record->fName, int32_t(std::strlen(record->fName)), kTJSCategory_JS);
    const TJSObject method =
        name ? TJSObject_NewNativeFunction(thread, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeFunctionClass, routine,
                                           record->fArgCount, name)
             : 0;
    if (name)
        TJSCore_FixedRelease(name);
    (void)interface_id;
    if (method)
        TJSObject_SetUserWord(thread->fClass, method, kMethodRecordWord, reinterpret_cast<uintptr_t>(record));
    if (!method || !TDOMBind_AddEntry(bind, &key, method, nullptr)) {
        if (method)
            TJSObject_AddGCLock(thread->fClass, method, -1);
        TJSThread_SetMemoryError(thread);
        return 0;
    }
    return method;
}

const TDOMMethodRecord* TDOMClass_MethodRecord(TJSClass* engine, TJSObject function)
{
    return reinterpret_cast<const TDOMMethodRecord*>(TJSObject_UserWord(engine, function, kMethodRecordWord));
}

const char* TDOMClass_HostTypeOf(TJSClass* engine, TJSObject object)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    return klass && klass->fTypeOfHook ? klass->fTypeOfHook(engine, object) : nullptr;
}
