/*
 * Ties script objects to the windows, nodes, styles, attributes and lists they stand for. Each
 * binding keeps a hash table of entries; an entry's key says what is represented, and its lock
 * keeps the object alive, so asking again for the same key gives the same object. The object in
 * turn carries its binding, entry, window record and interface number in user fields. Property
 * operations redirect window objects to their pane's own binding, try the object's own properties,
 * then search the interface's module for a method or attribute record, whose mask must include
 * that interface. Window objects come first, as the others take their window record from a caller
 * or parent.
 */
#include "tova/libwww/dom/tova_dom_bind.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_func.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/dom/tova_dom_neighbours.h"
#include "tova/libwww/dom/tova_dom_values.h"
#include "tova/libwww/nsplugin/tova_nsplugin_dom.h"

namespace tova2 {

// ---- Interface information ----------------------------------------------------------------
namespace {

// A node type of -1 marks an interface that gives no node type, and a null node name one without a
// fixed name.
struct IfRow {
    const char* fName;
    int32_t fNodeType;
    const char* fNodeName;
};

// The position of a row is the interface's index in its module, which TDOMBind_GetIFInfo uses
// directly, so a row inserted in the middle would renumber those after it.
constexpr IfRow kModule0[] = {
    {"Bar", -1, nullptr},       {"History", -1, nullptr},          {"Location", -1, nullptr},
    {"MimeTypeArray", -1, nullptr}, {"MimeType", -1, nullptr},     {"Navigator", -1, nullptr},
    {"PluginArray", -1, nullptr}, {"Plugin", -1, nullptr},         {"Screen", -1, nullptr},
    {"WindowCollection", -1, nullptr}, {"Crypto", -1, nullptr},    {"Window", -1, nullptr},
};

// Row i is interface 20 + i of module 1: HTMLBodyElement stands at 8 and so has index 28. Their
// node type is filled in by MakeModule1Info.
constexpr const char* kHTMLElements[] = {
    "HTMLHtmlElement", "HTMLHeadElement", "HTMLLinkElement", "HTMLTitleElement", "HTMLMetaElement",
    "HTMLBaseElement", "HTMLIsIndexElement", "HTMLStyleElement", "HTMLBodyElement", "HTMLFormElement",
    "HTMLSelectElement", "HTMLOptGroupElement", "HTMLOptionElement", "HTMLInputElement", "HTMLTextAreaElement",
    "HTMLButtonElement", "HTMLLabelElement", "HTMLFieldSetElement", "HTMLLegendElement", "HTMLUListElement",
    "HTMLOListElement", "HTMLDListElement", "HTMLDirectoryElement", "HTMLMenuElement", "HTMLLIElement",
    "HTMLBlockquoteElement", "HTMLDivElement", "HTMLParagraphElement", "HTMLHeadingElement", "HTMLQuoteElement",
    "HTMLPreElement", "HTMLBRElement", "HTMLBaseFontElement", "HTMLFontElement", "HTMLHRElement",
    "HTMLModElement", "HTMLAnchorElement", "HTMLImageElement", "HTMLObjectElement", "HTMLParamElement",
    "HTMLAppletElement", "HTMLMapElement", "HTMLAreaElement", "HTMLScriptElement", "HTMLTableElement",
    "HTMLTableCaptionElement", "HTMLTableColElement", "HTMLTableSectionElement", "HTMLTableRowElement",
    "HTMLTableCellElement", "HTMLFrameSetElement", "HTMLFrameElement", "HTMLIFrameElement",
};
static_assert(std::size(kHTMLElements) == 53);

// MakeModule1Info refers to these rows by number: 3 is Node, 6 CharacterData, 8 Element, 17
// HTMLCollection and 19 HTMLElement. Moving a row means changing the masks built there as well.
constexpr IfRow kModule1Head[] = {
    {"DOMImplementation", -1, nullptr},
    {"DocumentFragment", 11, "#document-fragment"},
    {"Document", 9, "#document"},
    {"Node", -1, nullptr},
    {"NodeList", -1, nullptr},
    {"NamedNodeMap", -1, nullptr},
    {"CharacterData", -1, nullptr},
    {"Attr", 2, nullptr},
    {"Element", 1, nullptr},
    {"Text", 3, "#text"},
    {"Comment", 8, "#comment"},
    {"CDATASection", 3, nullptr},
    {"DocumentType", 10, nullptr},
    {"Notation", 12, nullptr},
    {"Entity", 6, nullptr},
    {"EntityReference", 5, nullptr},
    {"ProcessingInstruction", 7, nullptr},
    {"HTMLCollection", -1, nullptr},
    {"HTMLDocument", 9, "#document"},
    {"HTMLElement", 1, nullptr},
};
constexpr int32_t kFirstHTMLElement = 20;
// The 20 rows of the head and the 53 elements; the assertions below stop the build when a table
// and these numbers part.
constexpr int32_t kModule1Count = 73;
static_assert(std::size(kModule1Head) == kFirstHTMLElement);
static_assert(kFirstHTMLElement + int32_t(std::size(kHTMLElements)) == kModule1Count);

constexpr IfRow kModule2[] = {
    {"CSS2Properties", -1, nullptr}, {"StyleSheetList", -1, nullptr}, {"StyleSheet", -1, nullptr},
    {"MediaList", -1, nullptr}};

// Three words give room for indexes 0 to 95. Index 72, the last of module 1, falls in word 2 at
// bit 8.
constexpr void SetBit(uint32_t (&mask)[3], int32_t n) { mask[n / 32] |= 1u << (n % 32); }

// Node holds every node interface; Element every element one; CharacterData its three; the rest themselves.
constexpr TDOMIfInfo MakeModule1Info(int32_t i)
{
    TDOMIfInfo info{};
    if (i < kFirstHTMLElement) {
        info.fClassName = kModule1Head[i].fName;
        info.fNodeType = kModule1Head[i].fNodeType;
        info.fNodeName = kModule1Head[i].fNodeName;
    } else {
        info.fClassName = kHTMLElements[i - kFirstHTMLElement];
        info.fNodeType = 1;
    }
    switch (i) {
    // A row's mask lists the interfaces that count as this one. Node leaves out 0, 4, 5 and 17,
    // which are DOMImplementation, NodeList, NamedNodeMap and HTMLCollection.
    case 3:
        for (int32_t n = 0; n < kModule1Count; ++n)
            if (n != 0 && n != 4 && n != 5 && n != 17)
                SetBit(info.fMask, n);
        break;
    case 8:
        SetBit(info.fMask, 8);
        // Starts at 19 so that HTMLElement itself and the 53 concrete elements count as Element.
        for (int32_t n = 19; n < kModule1Count; ++n)
            SetBit(info.fMask, n);
        break;
    case 6:
        for (int32_t n : {6, 9, 10, 11})
            SetBit(info.fMask, n);
        break;
    // HTMLElement also gets its own bit alone, so by DOMIF_Is an HTMLBodyElement is an Element and
    // a Node but not an HTMLElement.
    default: SetBit(info.fMask, i); break;
    }
    return info;
}

template <size_t N>
constexpr auto MakeSimpleInfo(const IfRow (&rows)[N])
{
    // The struct is there because a function cannot return a bare array; the callers use its
    // fRows.
    struct Table {
        TDOMIfInfo fRows[N];
    } table{};
    for (size_t i = 0; i < N; ++i) {
        table.fRows[i].fClassName = rows[i].fName;
        table.fRows[i].fNodeType = rows[i].fNodeType;
        table.fRows[i].fNodeName = rows[i].fNodeName;
        // Interfaces of modules 0 and 2 have no relations among each other, so each one matches
        // itself alone.
        SetBit(table.fRows[i].fMask, int32_t(i));
    }
    return table;
}

constexpr auto MakeModule1Table()
{
    struct Table {
        TDOMIfInfo fRows[kModule1Count];
    } table{};
    for (int32_t i = 0; i < kModule1Count; ++i)
        table.fRows[i] = MakeModule1Info(i);
    return table;
}

constexpr auto kInfo0 = MakeSimpleInfo(kModule0);
constexpr auto kInfo1 = MakeModule1Table();
constexpr auto kInfo2 = MakeSimpleInfo(kModule2);
// Indexed by module number, so the order here has to follow the numbers that DOMIF_GetModuleNum
// gives.
constexpr const TDOMIfInfo* kInfoTables[TOVA_DOM_MODULE_COUNT] = {kInfo0.fRows, kInfo1.fRows, kInfo2.fRows};

}  // namespace

tova_bool DOMIF_TestBit(const uint32_t* mask, int32_t n)
{
    // A negative index is answered with false. There is no upper check: the caller has to keep the
    // index within the words of the mask.
    return n >= 0 && (mask[n / 32] & (1u << (n % 32))) != 0;
}

const TDOMIfInfo* TDOMBind_GetIFInfo(int32_t type)
{
    const int32_t module = DOMIF_GetModuleNum(type);
    const int32_t index = DOMIF_GetIndex(type);
    // The type is checked before the tables are touched, so a negative type, an unknown module or
    // an index past the module's count gives nullptr.
    if (type < 0 || module >= TOVA_DOM_MODULE_COUNT || index >= TOVA_DOM_INTERFACE_COUNTS[module])
        return nullptr;
    return &kInfoTables[module][index];
}

// Tells whether `a` counts as `b`: the mask comes from the row of `b`, the bit from the index of
// `a`. The modules must agree because indexes start again in each one; index 3 is MimeTypeArray in
// module 0 and Node in module 1.
tova_bool DOMIF_Is(int32_t a, int32_t b)
{
    const TDOMIfInfo* info = TDOMBind_GetIFInfo(b);
    return info && DOMIF_GetModuleNum(a) == DOMIF_GetModuleNum(b) && DOMIF_TestBit(info->fMask, DOMIF_GetIndex(a));
}

// ---- Object fields ------------------------------------------------------------------------------
namespace {

// The three user words of a bound object. They hold plain pointers, so they mean something only on
// objects that pass IsDOMClass.
constexpr int32_t kWordBind = 0;
constexpr int32_t kWordEntry = 1;
constexpr int32_t kWordWindow = 2;
// The user word of a method function object that names its record (word 0
// is the engine's native argument).
constexpr int32_t kMethodRecordWord = 1;
// Room for a member's name with its terminator; NameText accepts at most 126 characters.
constexpr int32_t kNameMax = 128;
// for-in past the own properties: the cursor's word counts the names given, marked.
constexpr uint32_t kEnumMark = 0x80000000u;

// The class is told by the address of its operations, so a copy of either table would not be
// recognised.
bool IsDOMClass(const TJSClassOps* ops) { return ops == &kTDOMClass || ops == &kTDOMInterfaceClass; }

bool NameText(TJSFixed name, char (&buffer)[kNameMax], int32_t* length)
{
    *length = TJSCore_FixedCopy(name, buffer, kNameMax - 1);
    // A length that reaches the limit may mean a clipped copy, so the name is refused rather than
    // looked up in part.
    if (*length >= kNameMax - 1)
        return false;
    buffer[*length] = 0;
    return true;
}

const TDOMIfModule* ModuleOf(TDOMBindClass* klass, int32_t type)
{
    if (!klass || type < 0)
        return nullptr;
    const int32_t module = DOMIF_GetModuleNum(type);
    // A debug build reports a module the class does not have; the test on the next line still
    // turns it into nullptr.
    TOVA_ASSERT_MSG(module < klass->fModules, "DOMIF_GetModuleNum(type) < fModules");
    return module < klass->fModules ? klass->fModuleTable[module] : nullptr;
}

const TDOMMethodRecord* FindMethod(TDOMBindClass* klass, int32_t type, const char* name, int32_t length)
{
    const TDOMIfModule* module = ModuleOf(klass, type);
    const TDOMMethodRecord* record = module && module->fLookupMethod ? module->fLookupMethod(name, length, 0) : nullptr;
    // The lookup covers the whole module, so a name may be found that belongs to another
    // interface. Only the bit of this interface in the record's mask makes it a member.
    return record && module->fTestBit(record->fMask, DOMIF_GetIndex(type)) ? record : nullptr;
}

// Works as FindMethod does, on the attribute table of the same module.
const TDOMAttrRecord* FindAttr(TDOMBindClass* klass, int32_t type, const char* name, int32_t length)
{
    const TDOMIfModule* module = ModuleOf(klass, type);
    const TDOMAttrRecord* record = module && module->fLookupAttr ? module->fLookupAttr(name, length, 0) : nullptr;
    return record && module->fTestBit(record->fMask, DOMIF_GetIndex(type)) ? record : nullptr;
}

// Decides whether the extra name "version" is listed by DOMEnumNext and reported by
// DOMReadOnlyOwn.
tova_bool IsExtended(TJSThread* state) { return state->fContext && (state->fContext->fOptions & kTJSOption_Extended); }

}  // namespace

TDOMBindClass* TDOMBindClass_OfEngine(TJSClass* engine)
{
    // The class hangs on the engine's host data, so it can be reached without any object at hand.
    return engine ? reinterpret_cast<TDOMBindClass*>(engine->fHostData) : nullptr;
}

TDOMBind* TDOMObj_GetBind(TJSClass* engine, TJSObject object)
{
    return reinterpret_cast<TDOMBind*>(TJSObject_UserWord(engine, object, kWordBind));
}
TDOMEntry* TDOMObj_GetBindPix(TJSClass* engine, TJSObject object)
{
    // Is nullptr once TDOMBind_ReleaseEntry has cut the object off, so callers have to test it.
    return reinterpret_cast<TDOMEntry*>(TJSObject_UserWord(engine, object, kWordEntry));
}
TDOMWindowRecord* TDOMObj_GetWindowPix(TJSClass* engine, TJSObject object)
{
    return reinterpret_cast<TDOMWindowRecord*>(TJSObject_UserWord(engine, object, kWordWindow));
}
int32_t TDOMObj_GetInterface(TJSClass* engine, TJSObject object) { return TJSObject_UserField(engine, object); }
void TDOMObj_SetBind(TJSClass* engine, TJSObject object, TDOMBind* bind)
{
    TJSObject_SetUserWord(engine, object, kWordBind, reinterpret_cast<uintptr_t>(bind));
}
void TDOMObj_SetBindPix(TJSClass* engine, TJSObject object, TDOMEntry* entry)
{
    TJSObject_SetUserWord(engine, object, kWordEntry, reinterpret_cast<uintptr_t>(entry));
}
void TDOMObj_SetWindowPix(TJSClass* engine, TJSObject object, TDOMWindowRecord* record)
{
    TJSObject_SetUserWord(engine, object, kWordWindow, reinterpret_cast<uintptr_t>(record));
}
void TDOMObj_SetInterface(TJSClass* engine, TJSObject object, int32_t type)
{
    // Interface numbers are stored in 16 bits, so a negative one would come back as a large
    // positive number.
    TOVA_ASSERT_MSG(type >= 0, "interface type >= 0");
    TJSObject_SetUserField(engine, object, uint16_t(type));
}

tova_pix TDOMObj_GetTreePix(TJSClass* engine, TJSObject object)
{
    const TDOMEntry* entry = TDOMObj_GetBindPix(engine, object);
    // In these three kinds fKey2 is an outline item. Elsewhere the same field holds a token, an
    // index or a window record, which must not be taken for an item.
    const bool tree = entry && (entry->fType == TOVA_DOM_BIND_TYPE_NODE || entry->fType == TOVA_DOM_BIND_TYPE_STYLE ||
                                entry->fType == TOVA_DOM_BIND_TYPE_ATTR_NODE);
    TOVA_ASSERT_MSG(tree, "entry of type NODE, STYLE or ATTR_NODE");
    return tree ? tova_pix(entry->fKey2) : tova_pix_nil;
}

TDOMPane* TDOMObj_GetPane(TJSClass* engine, TJSObject object)
{
    const TDOMWindowRecord* window = TDOMObj_GetWindowPix(engine, object);
    return window ? window->fPane : nullptr;
}

// The test made before a property operation trusts the object's words. An object released from its
// entry has no window record and fails silently; one whose window was replaced or is no longer
// valid also sends the dead-object message.
tova_bool TDOMObj_IsDOMObj(TJSClass* engine, TJSObject object)
{
    if (!object || !IsDOMClass(TJSObject_Class(engine, object)))
        return tova_false;
    const TDOMWindowRecord* window = TDOMObj_GetWindowPix(engine, object);
    if (!window)
        return tova_false;
    const int32_t type = TDOMObj_GetInterface(engine, object);
    // Window and WindowCollection objects stay usable while their record is not valid, but not
    // once it has been replaced.
    if (!window->fReplacement && (window->fValid || type == TOVA_DOM0_WINDOW || type == TOVA_DOM0_WINDOWCOLLECTION))
        return tova_true;
    TDOMBind_Message(TDOMObj_GetBind(engine, object), TOVA_DOM_MSG_DEAD_OBJECT, object, "dead object");
    return tova_false;
}

tova_pix TDOMObj_GetLayoutItem(TJSThread* state, TJSObject object, TDOMPane** out_page)
{
    TDOMPane* pane = TDOMObj_GetPane(state->fClass, object);
    // The pane is handed out even when the answer is nil, so a caller can tell a missing layout
    // item from a missing pane.
    if (out_page)
        *out_page = pane;
    const TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, object);
    // Style and attribute node objects also refer to an outline item, but only a NODE entry is
    // served here.
    if (!pane || !pane->fOutline || !entry || entry->fType != TOVA_DOM_BIND_TYPE_NODE)
        return tova_pix_nil;
    const tova_pix item = tova_pix(entry->fKey2);
    const int32_t kind = TPageOutline_KindOf(pane->fOutline, item);
    if (kind != TOVA_OUTLINE_TYPEID_ELEMENT && kind != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
        return tova_pix_nil;
    TOutlineElement element;
    // The element is copied out while the tree is locked, so the lock is gone before
    // TDOMUtil_EditorNotReady is called with the copy.
    std::memcpy(&element, TTree_LockItem(&pane->fOutline->fTree, item), sizeof element);
    TTree_UnlockItem(&pane->fOutline->fTree, item);
    // No layout item yet: when the helper says it is not ready, the thread is asked to break, and
    // the caller still gets nil for now.
    if (!element.fEditorElement && TDOMUtil_EditorNotReady(pane, item, &element))
        TJSThread_RequestBreak(state);
    return element.fEditorElement;
}

const char* TDOMObj_GetDocURL(TJSThread* state, TJSObject object)
{
    const TDOMPane* pane = TDOMObj_GetPane(state->fClass, object);
    return pane ? pane->fURL : nullptr;
}

const char* TDOMObj_GetShownURL(TJSThread* state, TJSObject object)
{
    const TDOMPane* pane = TDOMObj_GetPane(state->fClass, object);
    // Gives nullptr when the pane is flagged to hide its URL, where TDOMObj_GetDocURL would still
    // return it.
    return pane && !(pane->fFlags & TOVA_DOM_PANE_HIDDEN_URL) ? pane->fURL : nullptr;
}

const char* TDOMObj_GetDocFragment(TJSThread* state, TJSObject object)
{
    const TDOMPane* pane = TDOMObj_GetPane(state->fClass, object);
    return pane ? pane->fFragment : nullptr;
}

// ---- Hooks -------------------------------------------------------------------------------------
void TDOMBind_Trace(TDOMBindClass* klass, const char* text)
{
    // The line end is sent in a second call, so callers pass their text without one.
    if (klass && klass->fTrace) {
        klass->fTrace(text);
        klass->fTrace("\r\n");
    }
}

void TDOMBind_Message(TDOMBind* bind, int32_t level, TJSObject object, const char* text)
{
    // The hook is optional, and so is the binding; a message with nowhere to go is dropped.
    if (bind && bind->fClass && bind->fClass->fMessage)
        bind->fClass->fMessage(bind, level, object, text);
}

// A zero answer means that the memory error is already set on the thread, so the caller only has
// to stop.
TJSString TDOMBind_NewString(TJSThread* state, const char* text, int32_t length)
{
    const TJSString s = TJSString_New(text, length);
    if (!s)
        TJSThread_SetMemoryError(state);
    return s;
}

// The binding of the running script, taken from its global object; nullptr when that object is not
// a DOM object. This may differ from the binding of the object being used, which is what
// TDOMBind_CheckAccess compares.
TDOMBind* TDOMBind_OfState(TJSThread* state)
{
    const TJSObject global = TJSContext_GlobalObject(state->fContext);
    return global && IsDOMClass(TJSObject_Class(state->fClass, global)) ? TDOMObj_GetBind(state->fClass, global)
                                                                      : nullptr;
}

// ---- Entries ----------------------------------------------------------------------------------
namespace {

// Only the type and owner enter the hash, so the nodes of one window share one chain. Both have to
// stay unchanged while the entry is linked, or TDOMBind_DropEntry would search the wrong chain.
int32_t BucketOf(const TDOMEntry* key) { return int32_t((uintptr_t(key->fType) + key->fOwner) % TOVA_DOM_BIND_BUCKETS); }

bool SameString(TJSString a, TJSString b)
{
    // A missing string equals only another missing one, never an empty string.
    if (!a || !b)
        return a == b;
    const int32_t n = TJSList_Length(a);
    return n == TJSList_Length(b) && TJSString_EqualBytes(a, b, n);
}

bool SameKey(const TDOMEntry* a, const TDOMEntry* b)
{
    // The flag is part of the identity: the same item asked for with two different flags gives two
    // objects.
    if (a->fType != b->fType || a->fFlag != b->fFlag || a->fOwner != b->fOwner)
        return false;
    switch (a->fType) {
    // The owner alone names these two kinds: the method record or the interface number.
    case TOVA_DOM_BIND_TYPE_METHOD:
    case TOVA_DOM_BIND_TYPE_CLASS: return true;
    case TOVA_DOM_BIND_TYPE_ATTR_NODE:
        // The texts are compared, not the string handles, since each request makes new strings.
        // The value counts too, so the same attribute with another value gets another object.
        return a->fKey2 == b->fKey2 && SameString(TJSString(a->fKey3), TJSString(b->fKey3)) &&
               SameString(a->fValue, b->fValue);
    case TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT:
    case TOVA_DOM_BIND_TYPE_SIMPLE_LIST:
    // Here fKey3 is compared as a number: the plain argument of a simple list, or the handle of
    // the fixed string for the complex kinds.
    case TOVA_DOM_BIND_TYPE_COMPLEX_LIST: return a->fKey2 == b->fKey2 && a->fKey3 == b->fKey3;
    default: return a->fKey2 == b->fKey2;
    }
}

// What a key owns: the strings of an attribute node and the fixed string of a complex key.
void ReleaseKey(TDOMEntry* key)
{
    // A simple list also fills fKey3, but with a plain number, so it must not reach either
    // release.
    if (key->fType == TOVA_DOM_BIND_TYPE_ATTR_NODE) {
        if (key->fKey3)
            TJSString_Release(TJSString(key->fKey3), -1);
        if (key->fValue)
            TJSString_Release(key->fValue, -1);
    } else if ((key->fType == TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT || key->fType == TOVA_DOM_BIND_TYPE_COMPLEX_LIST) &&
               key->fKey3) {
        TJSCore_FixedRelease(TJSFixed(key->fKey3));
    }
    // Clearing both fields makes a second call on the same key harmless.
    key->fKey3 = 0;
    key->fValue = 0;
}

// Records that are no longer valid may remain in the list for the same pane, so the pane alone
// does not decide. The answer is nullptr before the binding has its own window.
TDOMWindowRecord* SelfWindow(TDOMBind* bind)
{
    for (TDOMWindowRecord* w = bind->fWindows; w; w = w->fNext)
        if (w->fPane == bind->fSelfPane && w->fValid)
            return w;
    return nullptr;
}

// The common way out when memory is short. It takes over the key, so the caller must not release
// it again, and it accepts a missing result.
TJSObject Fail(TJSThread* state, TDOMEntry* key, TDOMValue* result)
{
    ReleaseKey(key);
    TJSThread_SetMemoryError(state);
    if (result)
        TJSValue_SetUndefined(result);
    return 0;
}

TJSObject Answer(TJSClass* engine, TJSObject object, TDOMValue* result)
{
    if (result)
        TJSValue_SetObject(result, engine, object);
    return object;
}

// Making a bound object: an equal entry answers its object; else a new
// object of the interface and a new entry that keeps the object's lock.
TJSObject MakeBound(TDOMBind* bind, TJSThread* state, TDOMEntry* key, const TJSClassOps* ops, int32_t type,
                    TDOMWindowRecord* window, TJSObject ready, TDOMValue* result)
{
    // From here the key belongs to this function: its strings are released when an equal entry
    // exists or something fails, and otherwise pass to the new entry.
    TJSClass* engine = state->fClass;
    if (const TJSObject found = TDOMBind_LookupEntry(bind, key)) {
        // The entry found holds strings of its own, so those of the key are surplus.
        ReleaseKey(key);
        return Answer(engine, found, result);
    }
    // A ready object is one that exists already and is to be turned into a bound one, keeping its
    // own properties and prototype.
    TJSObject object = ready;
    if (!object) {
        object = TJSThread_MakeOrCollect(
            state, [&] { return TJSObject_New(engine, bind->fContext, TOVA_JSGC_GEN_PERMANENT); });
        if (!object)
            return Fail(state, key, result);
        TJSObject_SetClass(engine, object, ops);
        TJSObject_SetPrototype(engine, object, TJSContext_StandardPrototype(bind->fContext, JS_CONTEXT_OBJECT_PROTOTYPE));
    } else {
        TJSObject_SetClass(engine, object, ops);
        // The entry needs a lock it can give back later. A new object is made with one, while a
        // ready object gets an extra one here.
        TJSObject_AddGCLock(engine, object, 1);
    }
    TDOMObj_SetInterface(engine, object, type);
    auto* entry = static_cast<TDOMEntry*>(tova_std_memory_alloc(int32_t(sizeof(TDOMEntry))));
    if (!entry) {
        // The user words of the new object have not been set, so it goes back to the plain class
        // before its lock is given up.
        if (!ready)
            TJSObject_SetClass(engine, object, &kTJSPlainObjectClass);
        TJSObject_Unlock(engine, object, true);
        return Fail(state, key, result);
    }
    *entry = *key;
    // The copy above moved the key's strings into the entry, so the key is not released on this
    // path.
    entry->fObj = object;
    const int32_t bucket = BucketOf(entry);
    // New entries go to the head of the chain, ahead of older ones with the same hash.
    entry->fNextInBucket = bind->fBuckets[bucket];
    bind->fBuckets[bucket] = entry;
    ++bind->fEntries;
    TDOMObj_SetWindowPix(engine, object, window);
    TDOMObj_SetBindPix(engine, object, entry);
    // The hook gets the binding as an argument; the object's own binding word is set only after
    // this call.
    TDOMBind_Message(bind, TOVA_DOM_MSG_ENTRY_MADE, object, "entry made");
    TDOMObj_SetBind(engine, object, bind);
    return Answer(engine, object, result);
}

TDOMEntry KeyOf(int32_t type, intptr_t flag, uintptr_t owner, uintptr_t key2)
{
    // Fields left out are zero, which comparison and release both take as "none". A caller adds
    // fKey3, fValue or fMode afterwards where its kind needs them.
    TDOMEntry key{};
    key.fType = type;
    key.fFlag = flag;
    key.fOwner = owner;
    key.fKey2 = key2;
    return key;
}

}  // namespace

// No lock is added for the caller: the object returned is kept alive by its entry.
TJSObject TDOMBind_LookupEntry(TDOMBind* bind, const TDOMEntry* key)
{
    for (const TDOMEntry* e = bind->fBuckets[BucketOf(key)]; e; e = e->fNextInBucket)
        if (SameKey(e, key))
            return e->fObj;
    return 0;
}

// Gives up what the entry holds, but neither unlinks nor frees the entry itself;
// TDOMBind_DropEntry does both around this call.
void TDOMBind_ReleaseEntry(TDOMBind* bind, TDOMEntry* entry)
{
    TJSClass* engine = bind->fClass->fEngine;
    while (TDOMListItem* item = entry->fFirst) {
        entry->fFirst = item->fNext;
        // Each list item holds one lock on its object, given back before the item is freed.
        TJSObject_AddGCLock(engine, item->fObject, -1);
        tova_std_memory_free(item);
    }
    entry->fLast = nullptr;
    ReleaseKey(entry);
    if (entry->fObj) {
        // A method's function object keeps its record in user word 1, the very word that holds the
        // entry on other objects. Clearing it would leave MethodGuard without a record.
        if (entry->fType != TOVA_DOM_BIND_TYPE_METHOD) {
            // What the object stood for is gone: it answers as a plain object from now on.
            TDOMObj_SetWindowPix(engine, entry->fObj, nullptr);
            TDOMObj_SetBindPix(engine, entry->fObj, nullptr);
        }
        // Comes last, since the object may be collected once its lock is gone and the words above
        // could then no longer be written.
        TJSObject_AddGCLock(engine, entry->fObj, -1);
        entry->fObj = 0;
    }
}

// ---- Dump -----------------------------------------------------------------------------------------
namespace {

// A trace line of fixed size that is cut when full; fUsed never passes the terminator at 511.
struct Line {
    char fText[512];
    int32_t fUsed = 0;
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        const int32_t room = int32_t(sizeof fText) - fUsed;
        const int32_t n = room > 0 ? std::vsnprintf(fText + fUsed, size_t(room), format, args) : 0;
        va_end(args);
        // vsnprintf answers the full length even when it cut the text. With 500 bytes used and 30
        // to add, room is 12, 11 characters fit and fUsed becomes 511.
        fUsed = n < room ? fUsed + n : int32_t(sizeof fText) - 1;
    }
    void AddString(TJSString s)
    {
        if (!s) {
            Add("tova_nil");
            return;
        }
        // The length is passed along, so the string's bytes need no terminator. Lock and unlock
        // enclose the one use.
        Add("%.*s", TJSList_Length(s), TJSList_Lock(s));
        TJSString_Unlock(s);
    }
};

// Gives "?" for an unknown type, among them the -1 that TDOMBind_DumpEntry uses for an entry
// without an object.
const char* ClassNameOf(int32_t type)
{
    const TDOMIfInfo* info = TDOMBind_GetIFInfo(type);
    return info ? info->fClassName : "?";
}

// The element's name and its attribute text, or the text of a text item.
void AddItem(Line* line, TPageOutline* outline, tova_pix item, bool with_attributes)
{
    const int32_t kind = TPageOutline_KindOf(outline, item);
    if (kind == TOVA_OUTLINE_TYPEID_ROOT) {
        line->Add("ROOT");
        return;
    }
    if (kind == TOVA_OUTLINE_TYPEID_TEXT) {
        TOutlineText text;
        // The text item holds only an offset and a length; the characters lie in the outline's
        // shared text, which has a lock of its own.
        std::memcpy(&text, TTree_LockItem(&outline->fTree, item), sizeof text);
        TTree_UnlockItem(&outline->fTree, item);
        const char* buffer = TPageOutline_LockText(outline);
        line->Add("TEXT, text = %.*s", text.fLength, buffer + text.fOffset);
        TPageOutline_UnlockText(outline);
        return;
    }
    TOutlineElement element;
    std::memcpy(&element, TTree_LockItem(&outline->fTree, item), sizeof element);
    TTree_UnlockItem(&outline->fTree, item);
    const char* name = nullptr;
    int32_t length = 0;
    if (TAttrName_LockText(&element.fName, &name, &length)) {
        line->Add("ELEMENT, %.*s", length, name);
        TAttrName_UnlockText(&element.fName);
    } else {
        line->Add("ELEMENT, ?");
    }
    if (!with_attributes || !element.fAttrList)
        return;
    // The attribute text is a new handle made for this line, so it is unlocked and freed here.
    if (const TString text = TOutlineItem_AttrText(outline, element.fAttrList)) {
        line->Add(", attr = %s", static_cast<const char*>(tova_std_vhandle_lock(text)));
        tova_std_vhandle_unlock(text);
        tova_std_vhandle_free(text);
    }
}

}  // namespace

void TDOMBind_DumpEntry(const TDOMEntry* entry, TDOMBind* bind)
{
    // Without a trace hook nothing is read or formatted, so the dump costs nothing in normal
    // running.
    if (!bind->fClass->fTrace)
        return;
    TJSClass* engine = bind->fClass->fEngine;
    const int32_t type = entry->fObj ? TDOMObj_GetInterface(engine, entry->fObj) : -1;
    Line line;
    // The common beginning for kinds whose owner is a parent object and whose fKey2 is a token.
    auto object_head = [&](const char* kind) {
        line.Add("%sObj = %x, class = %s, Parent obj = %x, ", kind, entry->fObj, ClassNameOf(type),
                 uint32_t(entry->fOwner));
        const auto* token = reinterpret_cast<const TToken*>(entry->fKey2);
        if (token)
            line.Add("attr/method = %s", token->fName);
        else
            line.Add("attr/method = tova_nil");
    };
    switch (entry->fType) {
    case TOVA_DOM_BIND_TYPE_METHOD:
        // A method entry has no parent: its owner field is the method record.
        line.Add("METHOD    Obj = %x, method = %s", entry->fObj,
                 reinterpret_cast<const TDOMMethodRecord*>(entry->fOwner)->fToken.fName);
        break;
    case TOVA_DOM_BIND_TYPE_CLASS: line.Add("CLASS     Class = %s", ClassNameOf(int32_t(entry->fOwner))); break;
    case TOVA_DOM_BIND_TYPE_NODE:
    case TOVA_DOM_BIND_TYPE_STYLE:
    case TOVA_DOM_BIND_TYPE_ATTR_NODE: {
        const bool attr = entry->fType == TOVA_DOM_BIND_TYPE_ATTR_NODE;
        line.Add(attr ? "ATTR NODE " : entry->fType == TOVA_DOM_BIND_TYPE_STYLE ? "STYLE     " : "NODE      ");
        const auto* window = reinterpret_cast<const TDOMWindowRecord*>(entry->fOwner);
        TPageOutline* outline = window && window->fPane ? window->fPane->fOutline : nullptr;
        // The outline item means something only while the window is valid and has its outline, so
        // the line ends here before fKey2 is used.
        if (!window || !window->fValid || !outline) {
            line.Add("window is no more valid");
            break;
        }
        line.Add("Obj = %x, class = %s, DOM tree pix = %x, type = ", entry->fObj, ClassNameOf(type),
                 uint32_t(entry->fKey2));
        // For an attribute node the element's other attributes are left out, because its own name
        // and value follow.
        AddItem(&line, outline, tova_pix(entry->fKey2), !attr);
        if (attr) {
            line.Add(", attr = ");
            line.AddString(TJSString(entry->fKey3));
            line.Add(", value = ");
            line.AddString(entry->fValue);
        } else if (entry->fType == TOVA_DOM_BIND_TYPE_NODE) {
            line.Add(", fAttrList = %d", entry->fAttributes ? 1 : 0);
        }
        break;
    }
    case TOVA_DOM_BIND_TYPE_WINDOW:
        line.Add("WINDOW OBJObj = %x, pane = %x", entry->fObj, uint32_t(entry->fOwner));
        break;
    case TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT: object_head("SIMP OBJ  "); break;
    case TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT: {
        object_head("COMP OBJ  ");
        char arg[kNameMax];
        // The -1 stands for a missing argument and lets an empty one still print as empty. A
        // longer name is cut to what the buffer holds.
        const int32_t n = entry->fKey3 ? TJSCore_FixedCopy(TJSFixed(entry->fKey3), arg, kNameMax - 1) : -1;
        if (n >= 0)
            line.Add(", arg = %.*s", n < kNameMax - 1 ? n : kNameMax - 1, arg);
        else
            line.Add(", arg = tova_nil");
        break;
    }
    case TOVA_DOM_BIND_TYPE_SIMPLE_LIST:
    case TOVA_DOM_BIND_TYPE_COMPLEX_LIST:
        object_head(entry->fType == TOVA_DOM_BIND_TYPE_SIMPLE_LIST ? "SIMP LIST " : "COMP LIST ");
        line.Add(", Len = %d, FirstItem = %d, LastItem = %d, LastVisit = %d, Direction = %d", entry->fLen,
                 entry->fFirst ? int32_t(entry->fFirst->fObject) : 0, entry->fLast ? int32_t(entry->fLast->fObject) : 0,
                 int32_t(entry->fCursor), entry->fMode);
        break;
    case TOVA_DOM_BIND_TYPE_INDEXED_OBJECT:
        // The flag was set from `read_only` in TDOMBind_NewIndexedObj.
        line.Add("INDEXED OBJ  %s", entry->fFlag ? "(RO) " : "(RW) ");
        line.Add("Obj = %x, class = %s, Parent obj = %x, index = %x", entry->fObj, ClassNameOf(type),
                 uint32_t(entry->fOwner), uint32_t(entry->fKey2));
        break;
    default: line.Add("?"); break;
    }
    TDOMBind_Trace(bind->fClass, line.fText);
}

void TDOMBind_DropEntry(TDOMBind* bind, TDOMEntry* entry)
{
    if (!entry)
        return;
    // Walks by the address of each link, so the head of the chain and a later entry are unlinked
    // in the same way.
    for (TDOMEntry** link = &bind->fBuckets[BucketOf(entry)]; *link; link = &(*link)->fNextInBucket) {
        if (*link != entry)
            continue;
        *link = entry->fNextInBucket;
        --bind->fEntries;
        // Sent before the release, while the entry still names its object.
        TDOMBind_Message(bind, TOVA_DOM_MSG_ENTRY_DROPPED, entry->fObj, "entry dropped");
        TDOMBind_ReleaseEntry(bind, entry);
        tova_std_memory_free(entry);
        return;
    }
    TOVA_ASSERT_MSG(tova_false, "an entry of the binding");
}

TJSObject TDOMBind_GetWindowObj(TDOMBind* bind, TJSThread* state, TJSObject ready, TDOMValue* result, TDOMPane* pane,
                                tova_bool self)
{
    // A record is reused only while it is valid. After a pane's record has lost that state, the
    // next call adds a new record and so makes a new window object.
    TDOMWindowRecord* window = bind->fWindows;
    while (window && !(window->fPane == pane && window->fValid))
        window = window->fNext;
    const bool made = !window;
    if (made) {
        window = static_cast<TDOMWindowRecord*>(tova_std_memory_alloc(int32_t(sizeof(TDOMWindowRecord))));
        if (!window) {
            TJSThread_SetMemoryError(state);
            if (result)
                TJSValue_SetUndefined(result);
            return 0;
        }
        *window = TDOMWindowRecord{pane, 0, 1, 0, bind->fWindows};
        bind->fWindows = window;
    }
    // A binding gets its own pane once, and it must be in place before the object is made.
    if (self) {
        TOVA_ASSERT_MSG(bind->fSelfPane == nullptr, "self->fSelfPane == tova_nil");
        bind->fSelfPane = pane;
    }
    // The record is part of the key besides the pane, so the object of an earlier record for the
    // same pane is not found again.
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_WINDOW, 0, reinterpret_cast<uintptr_t>(pane),
                          reinterpret_cast<uintptr_t>(window));
    const TJSObject object = MakeBound(bind, state, &key, &kTDOMClass, TOVA_DOM0_WINDOW, window, ready, result);
    // A record that existed before this call stays, as other objects may refer to it. The new one
    // is still the head of the list, so unlinking it is one step.
    if (!object && made) {
        // A record made for an object that could not be made goes again.
        bind->fWindows = window->fNext;
        if (bind->fSelfPane == pane && self)
            bind->fSelfPane = nullptr;
        tova_std_memory_free(window);
    }
    return object;
}

TJSObject TDOMBind_NewClassObj(TDOMBind* bind, TJSThread* state, int32_t type, TDOMValue* result)
{
    // The interface number is the owner, so a binding has one object for each interface, tied to
    // the binding's own window.
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_CLASS, 1, uintptr_t(type), 0);
    return MakeBound(bind, state, &key, &kTDOMInterfaceClass, type, SelfWindow(bind), 0, result);
}

TJSObject TDOMBind_NewNodeObj(TDOMBind* bind, TJSThread* state, TDOMWindowRecord* window, tova_pix item, intptr_t flag,
                              int32_t type, TDOMValue* result)
{
    // With -1 the interface is worked out from the kind of outline item; a caller that knows it
    // passes the number and saves the look into the outline.
    if (type == -1) {
        // A missing window, pane or outline leaves the kind at -1, which ends in the assertion
        // branch with an undefined result.
        TPageOutline* outline = window && window->fPane ? window->fPane->fOutline : nullptr;
        const int32_t kind = outline ? TPageOutline_KindOf(outline, item) : -1;
        if (kind == TOVA_OUTLINE_TYPEID_TEXT)
            type = TOVA_DOM1_TEXT;
        else if (kind == TOVA_OUTLINE_TYPEID_ELEMENT || kind == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
            type = TDOMNeighbour_ElementInterface(outline, item);
        else if (kind == TOVA_OUTLINE_TYPEID_ROOT)
            type = TOVA_DOM1_HTMLDOCUMENT;
        else {
            TOVA_ASSERT_MSG(tova_false, "outline item of a known kind");
            if (result)
                TJSValue_SetUndefined(result);
            return 0;
        }
    }
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_NODE, flag, reinterpret_cast<uintptr_t>(window), uintptr_t(item));
    return MakeBound(bind, state, &key, &kTDOMClass, type, window, 0, result);
}

TJSObject TDOMBind_NewStyleObj(TDOMBind* bind, TJSThread* state, TDOMWindowRecord* window, tova_pix item,
                               intptr_t flag, TDOMValue* result)
{
    // Window and item are the same as for the element's node object; the entry type alone keeps
    // the two apart.
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_STYLE, flag, reinterpret_cast<uintptr_t>(window), uintptr_t(item));
    return MakeBound(bind, state, &key, &kTDOMClass, TOVA_DOM2_CSS2PROPERTIES, window, 0, result);
}

TJSObject TDOMBind_NewAttrNodeObj(TDOMBind* bind, TJSThread* state, TDOMWindowRecord* window, tova_pix item,
                                  const char* name, int32_t name_length, const char* value, int32_t value_length,
                                  intptr_t flag, TDOMValue* result)
{
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_ATTR_NODE, flag, reinterpret_cast<uintptr_t>(window), uintptr_t(item));
    const TJSString name_copy = TJSString_New(name, name_length);
    key.fKey3 = uintptr_t(name_copy);
    // A null value becomes an empty string. When the name could not be copied no value is made, so
    // the one test below covers both failures, and Fail releases the name if it was made.
    key.fValue = name_copy ? TJSString_New(value, value ? value_length : 0) : 0;
    if (!key.fValue)
        return Fail(state, &key, result);
    return MakeBound(bind, state, &key, &kTDOMClass, TOVA_DOM1_ATTR, window, 0, result);
}

TJSObject TDOMBind_NewSimpleObj(TDOMBind* bind, TJSThread* state, TJSObject parent, const TToken* token, intptr_t flag,
                                int32_t type, TDOMValue* result)
{
    // Identity is the parent object and the address of the token, so the token has to be the same
    // static one at each request. The window is taken over from the parent.
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT, flag, uintptr_t(parent), reinterpret_cast<uintptr_t>(token));
    return MakeBound(bind, state, &key, &kTDOMClass, type, TDOMObj_GetWindowPix(state->fClass, parent), 0, result);
}

TJSObject TDOMBind_NewComplexObj(TDOMBind* bind, TJSThread* state, TJSObject parent, const TToken* token,
                                 TJSFixed argument, int32_t type, TDOMValue* result)
{
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT, 0, uintptr_t(parent), reinterpret_cast<uintptr_t>(token));
    // The entry needs its own reference on the argument. MakeBound releases it when an equal
    // object exists or the making fails.
    key.fKey3 = argument ? uintptr_t(TJSCore_FixedRetain(argument)) : 0;
    return MakeBound(bind, state, &key, &kTDOMClass, type, TDOMObj_GetWindowPix(state->fClass, parent), 0, result);
}

TJSObject TDOMBind_NewIndexedObj(TDOMBind* bind, TJSThread* state, TJSObject parent, int32_t index,
                                 tova_bool read_only, int32_t type, TDOMValue* result)
{
    // A read-only and a writable object at the same index are two different objects, because the
    // flag takes part in the comparison.
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_INDEXED_OBJECT, read_only ? 1 : 0, uintptr_t(parent), uintptr_t(index));
    return MakeBound(bind, state, &key, &kTDOMClass, type, TDOMObj_GetWindowPix(state->fClass, parent), 0, result);
}

namespace {

TJSObject NewList(TDOMBind* bind, TJSThread* state, TDOMEntry* key, const TToken* token, int32_t type,
                  TDOMValue* result)
{
    TOVA_ASSERT_MSG(type >= 0, "interface >= 0");
    // The traversal mode follows from the token and the kind of list, so it is stored in the entry
    // but needs no place in the key comparison.
    key->fMode = uint16_t(TDOMUtil_TraverseModeOf(token, key->fType == TOVA_DOM_BIND_TYPE_COMPLEX_LIST));
    return MakeBound(bind, state, key, &kTDOMClass, type, TDOMObj_GetWindowPix(state->fClass, TJSObject(key->fOwner)),
                     0, result);
}

}  // namespace

TJSObject TDOMBind_NewSimpleList(TDOMBind* bind, TJSThread* state, TJSObject parent, const TToken* token,
                                 intptr_t argument, int32_t, int32_t type, TDOMValue* result)
{
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_SIMPLE_LIST, 0, uintptr_t(parent), reinterpret_cast<uintptr_t>(token));
    // A plain number, not a counted string; ReleaseKey leaves it alone for this kind.
    key.fKey3 = uintptr_t(argument);
    return NewList(bind, state, &key, token, type, result);
}

TJSObject TDOMBind_NewComplexList(TDOMBind* bind, TJSThread* state, TJSObject parent, const TToken* token,
                                  TJSFixed name, int32_t, int32_t type, TDOMValue* result)
{
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_COMPLEX_LIST, 0, uintptr_t(parent), reinterpret_cast<uintptr_t>(token));
    // Retained for the entry, as in TDOMBind_NewComplexObj.
    key.fKey3 = name ? uintptr_t(TJSCore_FixedRetain(name)) : 0;
    return NewList(bind, state, &key, token, type, result);
}

TJSObject TDOMBind_GetAttributesList(TDOMBind* bind, TJSThread* state, TJSObject element, int32_t,
                                     TDOMValue* result)
{
    TJSClass* engine = state->fClass;
    TDOMEntry* parent = TDOMObj_GetBindPix(engine, element);
    const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(engine, element));
    // Only the node object of an element carries such a list; a style or attribute node object of
    // the same element does not qualify.
    const bool element_node = parent && parent->fType == TOVA_DOM_BIND_TYPE_NODE && info && info->fNodeType == 1;
    TOVA_ASSERT_MSG(element_node, "a NODE entry of an element");
    if (!element_node) {
        if (result)
            TJSValue_SetNull(result);
        return 0;
    }
    // The parent's entry remembers its list, so a second request needs neither a key nor a lookup.
    if (parent->fAttributes)
        return Answer(engine, parent->fAttributes->fObj, result);
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_SIMPLE_LIST, 0, uintptr_t(element),
                          reinterpret_cast<uintptr_t>(TDOMUtil_ListToken(TOVA_DOM_LIST_ATTRIBUTES)));
    key.fKey3 = uintptr_t(-1);
    // Marks the new entry as not filled yet; SameKey does not look at it.
    key.fAttrsPending = 1;
    // The result is left out here, because this function answers null on failure where MakeBound
    // would have written undefined.
    const TJSObject list = NewList(bind, state, &key, TDOMUtil_ListToken(TOVA_DOM_LIST_ATTRIBUTES),
                                   TOVA_DOM1_NAMEDNODEMAP, nullptr);
    if (!list) {
        if (result)
            TJSValue_SetNull(result);
        return 0;
    }
    parent->fAttributes = TDOMObj_GetBindPix(engine, list);
    return Answer(engine, list, result);
}

// Empties a list but keeps its entry, key and object, so scripts holding the list go on using it.
void TDOMBind_ResetList(TDOMBind* bind, TJSThread* state, TJSObject list)
{
    TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, list);
    if (!entry)
        return;
    while (TDOMListItem* item = entry->fFirst) {
        entry->fFirst = item->fNext;
        // Gives back the lock the item held, just as TDOMBind_ReleaseEntry does.
        TJSObject_AddGCLock(bind->fClass->fEngine, item->fObject, -1);
        tova_std_memory_free(item);
    }
    entry->fLast = nullptr;
    entry->fLen = 0;
    // Puts the traversal back to its beginning, so the next use collects the items anew.
    entry->fCursor = tova_pix_nil;
    entry->fCursorDone = 0;
}

// ---- Access rule --------------------------------------------------------------------------------
namespace {

// The URL's bytes up to the start of its path (scheme, host and port).
int32_t OriginLength(const char* url)
{
    URLStringSpans spans;
    URLString_SplitParts(url, int32_t(std::strlen(url)), &spans);
    const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH_QUERY];
    // If the path starts 16 bytes into the text the answer is 16; a URL without a path or query
    // counts in full.
    return path.fText ? int32_t(path.fText - url) : int32_t(std::strlen(url));
}

}  // namespace

int32_t TDOMBind_OriginLength(const char* url) { return OriginLength(url); }

// Compares the pane of the running script with the pane of the object. Equal origins may do
// everything; for different ones the answer depends on the kind of object and on whether it is
// read or written.
tova_bool TDOMBind_CheckAccess(TJSThread* state, TJSObject object, const TDOMAttrRecord*, tova_bool reading)
{
    const TDOMBind* own = TDOMBind_OfState(state);
    const TDOMWindowRecord* window = TDOMObj_GetWindowPix(state->fClass, object);
    if (!own || !window || window->fPane == own->fSelfPane)
        return tova_true;
    const char* mine = own->fSelfPane ? own->fSelfPane->fURL : nullptr;
    const char* theirs = window->fPane ? window->fPane->fURL : nullptr;
    // The comparison needs a URL on both sides; without one of them the answer is yes.
    if (!mine || !theirs)
        return tova_true;
    const int32_t n = OriginLength(mine);
    // The bytes are compared as written, after the lengths, so a port spelled out on one side
    // alone makes the origins differ.
    if (n == OriginLength(theirs) && std::memcmp(mine, theirs, size_t(n)) == 0)
        return tova_true;
    const int32_t type = TDOMObj_GetInterface(state->fClass, object);
    if (type == TOVA_DOM0_WINDOW)
        return tova_true;
    // A location of another origin can be set but not read: a script may send the window elsewhere
    // without learning where it is.
    if (type == TOVA_DOM0_LOCATION)
        return !reading;
    // The two list kinds are named one by one because the mask of Node leaves them out.
    if (type == TOVA_DOM1_HTMLDOCUMENT || DOMIF_Is(type, TOVA_DOM1_NODE) || type == TOVA_DOM1_NODELIST ||
        type == TOVA_DOM1_NAMEDNODEMAP)
        return tova_false;
    return tova_true;
}

// ---- Window redirection -------------------------------------------------------------------------
TJSObject TDOMBind_RedirectObject(TJSThread* state, TJSObject object)
{
    TJSClass* engine = state->fClass;
    // Everything but a live window object comes back unchanged, so the property operations can
    // call this without asking first.
    if (!TDOMObj_IsDOMObj(engine, object))
        return object;
    const TDOMEntry* entry = TDOMObj_GetBindPix(engine, object);
    if (!entry || entry->fType != TOVA_DOM_BIND_TYPE_WINDOW)
        return object;
    TDOMPane* pane = reinterpret_cast<TDOMPane*>(entry->fOwner);
    TDOMBind* bind = TDOMObj_GetBind(engine, object);
    TDOMBind* own = pane ? pane->fBind : nullptr;
    // Redirection needs a pane with a binding of its own that differs from this one, an outline,
    // and that pane as the binding's own window. Until then the object at hand serves.
    if (!own || own == bind || !pane->fOutline || own->fSelfPane != pane)
        return object;
    const TJSObject target = TDOMBind_GetWindowObj(own, state, 0, nullptr, pane, tova_false);
    // If the other binding's window object cannot be made, the operation goes on with the original
    // one.
    return target ? target : object;
}

// ---- The DOM class -------------------------------------------------------------------------------
namespace {

void TraceMember(TDOMBindClass* klass, const char* what, const char* name, const char* tail)
{
    if (!klass || !klass->fTrace)
        return;
    char text[kNameMax + 32];
    std::snprintf(text, sizeof text, "DOMBind::%s %s%s", what, name, tail);
    TDOMBind_Trace(klass, text);
}

// The single native entry of all method objects. It finds the record in the function's user word,
// checks `this` and only then calls the record's handler.
int32_t MethodGuard(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    const auto* record =
        reinterpret_cast<const TDOMMethodRecord*>(TJSObject_UserWord(state->fClass, function, kMethodRecordWord));
    const bool live = self && self->fKind == JS_PRM_OBJECT && TDOMObj_IsDOMObj(state->fClass, TJSObject(self->fWord1));
    const char* name = record->fToken.fName;
    // A handler for any other name may count on a live DOM object as `this`; write and writeln get
    // their call in either case.
    if (!live && std::strcmp(name, "write") != 0 && std::strcmp(name, "writeln") != 0) {
        TJSThread_RaiseErrorMessage(state, kTJSError_Type, "%s", uintptr_t("not a DOM object"));
        return 0;
    }
    // write and writeln refuse a dead `this` themselves, before any trace.
    if (!TJSThread_IsResumed(state) && live)
        TraceMember(TDOMBindClass_OfEngine(state->fClass), "method", name, "()");
    return record->fHandler(state, self, function, regs);
}

}  // namespace

const TDOMMethodRecord* TDOMBind_MethodRecordOf(TJSClass* engine, TJSObject function)
{
    // The class is tested first, because on another kind of object the word would not hold a
    // method record.
    if (!function || TJSObject_Class(engine, function) != &kTJSNativeFunctionClass)
        return nullptr;
    return reinterpret_cast<const TDOMMethodRecord*>(TJSObject_UserWord(engine, function, kMethodRecordWord));
}

namespace {

tova_bool MethodObject(TDOMBind* bind, TJSThread* state, const TDOMMethodRecord* record, TJSValue* out)
{
    // The record alone is the key, so one binding has one function object for a method, whichever
    // object it was read from.
    TDOMEntry key = KeyOf(TOVA_DOM_BIND_TYPE_METHOD, 0, reinterpret_cast<uintptr_t>(record), 0);
    if (const TJSObject found = TDOMBind_LookupEntry(bind, &key)) {
        TJSValue_SetObject(out, state->fClass, found);
        return tova_true;
    }
    const TJSFixed name = TJSCore_FixedNew(record->fToken.fName, record->fToken.fLength, kTJSCategory_JS);
    const TJSObject method = name ? TJSObject_NewNativeFunction(state, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeFunctionClass,
                                                                MethodGuard, record->fArgCount, name)
                                  : 0;
    // The reference taken by TJSCore_FixedNew is given back whether or not the function could be
    // made.
    if (name)
        TJSCore_FixedRelease(name);
    auto* entry = method ? static_cast<TDOMEntry*>(tova_std_memory_alloc(int32_t(sizeof(TDOMEntry)))) : nullptr;
    // Covers a failed name, function or entry; only a function that was made has a lock to give
    // back.
    if (!entry) {
        if (method)
            TJSObject_AddGCLock(state->fClass, method, -1);
        TJSThread_SetMemoryError(state);
        TJSValue_SetUndefined(out);
        return tova_false;
    }
    // Word 1 holds the record here and not the entry, which is why method objects are not made
    // through MakeBound.
    TJSObject_SetUserWord(state->fClass, method, kMethodRecordWord, reinterpret_cast<uintptr_t>(record));
    *entry = key;
    entry->fObj = method;
    const int32_t bucket = BucketOf(entry);
    entry->fNextInBucket = bind->fBuckets[bucket];
    bind->fBuckets[bucket] = entry;
    ++bind->fEntries;
    TDOMBind_Message(bind, TOVA_DOM_MSG_ENTRY_MADE, method, "entry made");
    TJSValue_SetObject(out, state->fClass, method);
    return tova_true;
}

int32_t DebugPrint(TJSThread* state, TJSValue*, TJSObject, TJSRegArray* regs)
{
    const int32_t argc = TJSBuiltin_Argc(state);
    // The arguments are joined without a separator: "a" and 1 print as "a1". A call without
    // arguments prints an empty text.
    const TJSString text = argc > 0 ? TJSRegArray_Join(state, regs, 0, argc - 1, "", 0) : TJSString_New("", 0);
    if (!text) {
        // Joining may have raised an error of its own, which must not be replaced by the memory
        // error.
        if (!TJSThread_HasError(state))
            TJSThread_SetMemoryError(state);
        return 0;
    }
    tovaDebugPrintfPeer("JavaScript %s", TJSList_Lock(text));
    TJSString_Unlock(text);
    TJSString_Release(text, -1);
    TJSThread_ResultUndefined(state);
    return 0;
}

tova_bool DebugPrintObject(TDOMBind* bind, TJSThread* state, TJSValue* out)
{
    // Made at the first use and kept in the binding, so later reads give the same function.
    if (!bind->fDebugPrint) {
        const TJSFixed name = TJSCore_FixedNew("debugPrint", 10, kTJSCategory_JS);
        bind->fDebugPrint = name ? TJSObject_NewNativeFunction(state, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeFunctionClass,
                                                               DebugPrint, 0, name)
                                 : 0;
        if (name)
            TJSCore_FixedRelease(name);
        if (!bind->fDebugPrint) {
            TJSThread_SetMemoryError(state);
            TJSValue_SetUndefined(out);
            return tova_false;
        }
    }
    TJSValue_SetObject(out, state->fClass, bind->fDebugPrint);
    return tova_true;
}

// The one place where attribute routines are called, for reading, writing and the question whether
// writing is possible. A record without a routine answers 0, which readers take as not served.
int32_t CallAttr(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record, TDOMValue* value,
                 int32_t mode)
{
    TDOMBindClass* klass = bind ? bind->fClass : nullptr;
    const int32_t type = TDOMObj_GetInterface(state->fClass, object);
    // The module is looked up for the trace line only, so without a hook this step is skipped.
    const TDOMIfModule* module = klass && klass->fTrace ? ModuleOf(klass, type) : nullptr;
    if (module && module->fRoutineName) {
        tova_bool prefix = tova_false;
        const char* routine = module->fRoutineName(record, &prefix);
        const TDOMIfInfo* info = TDOMBind_GetIFInfo(type);
        char text[2 * kNameMax + 48];
        if (prefix)
            std::snprintf(text, sizeof text, "%s.%s, DOMBind::attribute %s", info ? info->fClassName : "?",
                          record->fToken.fName, routine);
        else
            std::snprintf(text, sizeof text, "DOMBind::attribute %s", routine);
        TDOMBind_Trace(klass, text);
    }
    // The families of modules without the name write their own trace line.
    return record->fRoutine ? record->fRoutine(bind, state, object, record, value, mode) : 0;
}

// The live DOM object a property operation reaches, with its binding,
// interface and the name's text; false for a dead or non-DOM object or a
// name longer than any member's.
struct Member {
    TDOMBind* fBind;
    int32_t fType;
    char fText[kNameMax];
    int32_t fLength;
    // Searches by the text copied into this struct, so it may only be called after LiveMember has
    // succeeded.
    const TDOMMethodRecord* Method() const { return FindMethod(fBind->fClass, fType, fText, fLength); }
    const TDOMAttrRecord* Attr() const { return FindAttr(fBind->fClass, fType, fText, fLength); }
};

bool LiveMember(TJSThread* state, TJSObject target, TJSFixed name, Member* out)
{
    TJSClass* engine = state->fClass;
    if (!TDOMObj_IsDOMObj(engine, target))
        return false;
    // Binding and interface are filled in as soon as the object is live, even if the name then
    // proves too long.
    out->fBind = TDOMObj_GetBind(engine, target);
    out->fType = TDOMObj_GetInterface(engine, target);
    return NameText(name, out->fText, &out->fLength);
}

// The order of the search is the rule here: own properties, methods, attributes, named items, then
// debugPrint. An earlier hit hides a later one.
bool DOMGet(TJSThread* state, TJSObject object, TJSFixed name, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    const TJSObject target = TDOMBind_RedirectObject(state, object);
    // A property that a script stored on the object wins over a member of the same name.
    if (TJSObjObj_Has(state, target, name))
        return TJSObjObj_Get(state, target, name, out);
    Member m;
    if (!LiveMember(state, target, name, &m))
        return false;
    TDOMBind* bind = m.fBind;
    if (const TDOMMethodRecord* method = m.Method())
        return MethodObject(bind, state, method, out);
    if (const TDOMAttrRecord* attr = m.Attr()) {
        // A refused read looks like a missing property: false, with the undefined value set at the
        // start.
        if (!TDOMBind_CheckAccess(state, target, attr, tova_true))
            return false;
        // Only 1 counts as served. For another answer the routine may have left something in
        // `out`, so it is released before it is made undefined.
        if (CallAttr(bind, state, target, attr, out, TOVA_DOM_ATTR_GET) == 1)
            return true;
        TJSValue_Release(out);
        TJSValue_SetUndefined(out);
        return false;
    }
    // Comes after the members, so an element named like an attribute cannot hide that attribute.
    if (TDOMUtil_NamedItem(state, target, name, out))
        return true;
    if (std::strcmp(m.fText, "debugPrint") == 0)
        return DebugPrintObject(bind, state, out);
    return false;
}

bool DOMPut(TJSThread* state, TJSObject object, TJSFixed name, const TJSValue* v, uint32_t attrs)
{
    TJSClass* engine = state->fClass;
    const TJSObject target = TDOMBind_RedirectObject(state, object);
    // A working copy, since the caller's value is constant and an object in it may have to be
    // exchanged.
    TJSValue value = *v;
    if (v->fKind == JS_PRM_OBJECT && TDOMObj_IsDOMObj(engine, TJSObject(v->fWord1))) {
        TDOMPane* pane = TDOMObj_GetPane(engine, target);
        // A DOM object is not stored into a pane without an outline. The thread is asked to break
        // instead, and nothing is written.
        if (pane && !pane->fOutline) {
            TDOMBind_Trace(TDOMBindClass_OfEngine(engine), "Window DOM binding is not ready");
            TJSThread_RequestBreak(state);
            return false;
        }
        // Stores the window object of the pane's own binding, so what is read back later is the
        // one its own scripts use.
        TJSValue_SetObject(&value, engine, TDOMBind_RedirectObject(state, TJSObject(v->fWord1)));
    }
    if (!TDOMObj_IsDOMObj(engine, target)) {
        TJSThread_RaiseErrorMessage(state, kTJSError_Type, "%s", uintptr_t("not a DOM object"));
        return false;
    }
    // The target is known to be live here, so the binding is set even when `named` is false
    // because of a long name.
    Member m;
    const bool named = LiveMember(state, target, name, &m);
    TDOMBind* bind = m.fBind;
    if (const TDOMAttrRecord* attr = named ? m.Attr() : nullptr) {
        // A refused or read-only write still answers true. No own property is made then, which
        // would hide the attribute from later reads.
        if (TDOMBind_CheckAccess(state, target, attr, tova_false)) {
            if (attr->fKind & TOVA_DOM_ATTRKIND_READONLY)
                TDOMBind_Message(bind, TOVA_DOM_MSG_NO_ATTRIBUTE, target, attr->fToken.fName);
            else
                CallAttr(bind, state, target, attr, &value, TOVA_DOM_ATTR_PUT);
        }
        return true;
    }
    if (TDOMUtil_IsPlugInElement(state, target)) {
        const int32_t bridge = TPluginDOM_Put(bind, state, target, name, &value, nullptr);
        // By the tests here, -6 ends the write with false, -5 and -1 pass it on to the ordinary
        // properties, and another answer counts as written.
        if (bridge == -6)
            return false;
        if (bridge != -5 && bridge != -1)
            return true;
    }
    // A method's name also ends up here: it is stored as an own property, and DOMGet finds that
    // before the method.
    return TJSObjObj_Put(state, target, name, &value, attrs);
}

int32_t DOMReadOnlyOwn(TJSThread* state, TJSObject object, TJSFixed name)
{
    const TJSObject target = TDOMBind_RedirectObject(state, object);
    const int32_t own = TJSObject_ReadOnlyOwn(state, target, name);
    // Bit 16 says that the object has no such own property and bit 1 that it is read-only. An
    // existing property, or one marked read-only, is answered at once.
    if (!(own & 16) || (own & 1))
        return own;
    Member m;
    if (!LiveMember(state, target, name, &m))
        return 16;
    TDOMBind* bind = m.fBind;
    // Methods can be replaced by a script, so they are not reported as read-only.
    if (m.Method())
        return 0;
    if (const TDOMAttrRecord* attr = m.Attr()) {
        if (!TDOMBind_CheckAccess(state, target, attr, tova_false))
            return 16;
        int32_t answer = 0;
        if (attr->fKind & TOVA_DOM_ATTRKIND_READONLY)
            answer = 1;
        else if ((attr->fKind & TOVA_DOM_ATTRKIND_MIXED) &&
                 CallAttr(bind, state, target, attr, nullptr, TOVA_DOM_ATTR_CANWRITE) == 0)
            answer = 1;
        // The kind is added to the read-only bit: a read-only string attribute gives 33, a
        // writable number 64.
        if (attr->fKind & TOVA_DOM_ATTRKIND_STRING)
            answer += 32;
        if (attr->fKind & TOVA_DOM_ATTRKIND_NUMBER)
            answer += 64;
        if (answer)
            return answer;
    }
    if (TDOMUtil_IsPlugInElement(state, target)) {
        // A plug-in's method is read-only, its property a text.
        uint32_t kind = 0;
        // Without a value the bridge writes nothing and only reports the kind of the name.
        if (TPluginDOM_Put(bind, state, target, name, nullptr, &kind) == 0)
            return int32_t(kind);
    }
    if (IsExtended(state) && std::strcmp(m.fText, "version") == 0)
        return 1;
    return 16;
}

bool DOMHas(TJSThread* state, TJSObject object, TJSFixed name)
{
    const TJSObject target = TDOMBind_RedirectObject(state, object);
    if (TJSObjObj_Has(state, target, name))
        return true;
    Member m;
    if (!LiveMember(state, target, name, &m))
        return false;
    if (m.Method() || m.Attr())
        return true;
    TJSValue value;
    TJSValue_SetUndefined(&value);
    // The item is fetched only to learn whether it exists, so its value is released straight away.
    const bool named = TDOMUtil_NamedItem(state, target, name, &value);
    TJSValue_Release(&value);
    return named || std::strcmp(m.fText, "debugPrint") == 0;
}

bool DOMDelete(TJSThread* state, TJSObject object, TJSFixed name)
{
    // Only own properties can go. Deleting one that hid a method or attribute brings that member
    // back.
    return TJSObjObj_Delete(state, TDOMBind_RedirectObject(state, object), name);
}

bool DOMDefaultValue(TJSThread* state, TJSObject object, int32_t hint, int32_t retry)
{
    const TJSObject target = TDOMBind_RedirectObject(state, object);
    // A live DOM object counts as converted even when the ordinary conversion gives no value.
    return TJSObjObj_DefaultValue(state, target, hint, retry) || TDOMObj_IsDOMObj(state->fClass, target);
}

TJSFixed NewName(TJSThread* state, const TToken& token)
{
    const TJSFixed name = TJSCore_FixedNew(token.fName, token.fLength, kTJSCategory_JS);
    // A zero name also ends an enumeration, so the memory error tells the two cases apart.
    if (!name)
        TJSThread_SetMemoryError(state);
    return name;
}

TJSFixed DOMEnumNext(TJSThread* state, TJSObject object, TJSEnumCursor* cursor)
{
    // The enumeration has two phases sharing one cursor word. While the mark is off the word
    // belongs to the ordinary enumeration; once that runs out it becomes the mark with a count of
    // 0.
    if (!(cursor->fLast & kEnumMark)) {
        if (const TJSFixed own = TJSObjObj_Enumerate(state, object, cursor))
            return own;
        cursor->fLast = kEnumMark;
    }
    TJSClass* engine = state->fClass;
    if (!TDOMObj_IsDOMObj(engine, object))
        return 0;
    const int32_t type = TDOMObj_GetInterface(engine, object);
    const TDOMIfModule* module = ModuleOf(TDOMObj_GetBind(engine, object)->fClass, type);
    if (!module)
        return 0;
    // The cursor counts names: attributes first, then methods, then "version".
    int32_t n = int32_t(cursor->fLast & ~kEnumMark);
    // Each call counts again from the first record, so the tables must keep their order during a
    // loop. With 3 attributes and 2 methods, counts 0 to 2 give the attributes, 3 and 4 the
    // methods, and 5 gives "version" under the extended option.
    int32_t id = 0;
    int32_t attrs = 0;
    for (;; ++id) {
        const TDOMAttrRecord* attr = module->fLookupAttr ? module->fLookupAttr(nullptr, 0, id) : nullptr;
        if (!attr)
            break;
        // Records of other interfaces are skipped without being counted.
        if (!module->fTestBit(attr->fMask, DOMIF_GetIndex(type)))
            continue;
        if (attrs++ == n) {
            cursor->fLast = kEnumMark | uint32_t(n + 1);
            return NewName(state, attr->fToken);
        }
    }
    int32_t methods = 0;
    for (id = 0;; ++id) {
        const TDOMMethodRecord* method = module->fLookupMethod ? module->fLookupMethod(nullptr, 0, id) : nullptr;
        if (!method)
            break;
        if (!module->fTestBit(method->fMask, DOMIF_GetIndex(type)))
            continue;
        // The methods go on from the number of attributes: with 3 attributes the first method
        // answers to count 3.
        if (attrs + methods++ == n) {
            cursor->fLast = kEnumMark | uint32_t(n + 1);
            return NewName(state, method->fToken);
        }
    }
    if (IsExtended(state) && n == attrs + methods) {
        // Stepping the count past the last name makes the next call fall through to the final 0.
        cursor->fLast = kEnumMark | uint32_t(n + 1);
        static constexpr TToken kVersion{"version", 0, TOVA_TOKEN_CHAIN_END, 0, 7};
        return NewName(state, kVersion);
    }
    return 0;
}

const char* DOMClassNameOf(TJSClass* engine, TJSObject object)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    // The override may decline with nullptr, in which case the interface's own name is used.
    if (klass && klass->fClassNameOverride)
        if (const char* name = klass->fClassNameOverride(engine, object))
            return name;
    const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(engine, object));
    return info ? info->fClassName : "Object";
}

const char* DOMTypeNameOf(TJSClass* engine, TJSObject object)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    return klass && klass->fTypeNameOverride ? klass->fTypeNameOverride(engine, object) : nullptr;
}

// The binding, not the collector, releases what a DOM object stands for.
void DOMFinalize(TJSClass*, TJSObject) {}

// ---- The interface class -------------------------------------------------------------------------
// The node-type constant of a name on the Node interface object; 0 for none.
int32_t ConstantOf(TJSThread* state, TJSObject object, TJSFixed name)
{
    char text[kNameMax];
    int32_t length;
    // Only the Node interface object has these constants, so other interfaces are turned away
    // before the lookup.
    if (!NameText(name, text, &length) || TDOMObj_GetInterface(state->fClass, object) != TOVA_DOM1_NODE)
        return 0;
    return TNSPluginDOM_NodeConstant(text, length);
}

bool InterfaceGet(TJSThread* state, TJSObject object, TJSFixed name, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    if (TJSObjObj_Has(state, object, name))
        return TJSObjObj_Get(state, object, name, out);
    // Zero can stand for "no such constant" because the DOM standard numbers its node types from
    // 1.
    const int32_t constant = ConstantOf(state, object, name);
    if (!constant)
        return false;
    TJSValue_SetInt(out, constant);
    return true;
}

int32_t InterfaceReadOnlyOwn(TJSThread* state, TJSObject object, TJSFixed name)
{
    // A name that is not an own property is reported as read-only, the node-type constants among
    // them.
    return TJSObjObj_Has(state, object, name) ? TJSObject_ReadOnlyOwn(state, object, name) : 1;
}

bool InterfaceHas(TJSThread* state, TJSObject object, TJSFixed name)
{
    return TJSObjObj_Has(state, object, name) || ConstantOf(state, object, name) != 0;
}

constexpr TJSClassOps MakeDOMClass()
{
    // Starts as a copy of the plain object's operations, so whatever is not replaced below behaves
    // as for an ordinary object.
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fGetOwn = DOMGet;
    ops.fPutOwn = DOMPut;
    ops.fReadOnlyOwn = DOMReadOnlyOwn;
    ops.fHasOwn = DOMHas;
    ops.fDeleteOwn = DOMDelete;
    ops.fDefaultValue = DOMDefaultValue;
    ops.fEnumNextOwn = DOMEnumNext;
    ops.fFinalize = DOMFinalize;
    ops.fClassNameOf = DOMClassNameOf;
    ops.fTypeOfOf = DOMTypeNameOf;
    return ops;
}

constexpr TJSClassOps MakeInterfaceClass()
{
    // Starts from the DOM class and exchanges four operations. Puts go straight to the ordinary
    // properties, without redirection or attribute records, while deletion, enumeration and class
    // names stay shared.
    TJSClassOps ops = MakeDOMClass();
    ops.fGetOwn = InterfaceGet;
    ops.fPutOwn = TJSObjObj_Put;
    ops.fReadOnlyOwn = InterfaceReadOnlyOwn;
    ops.fHasOwn = InterfaceHas;
    return ops;
}

}  // namespace

// The addresses of these two tables identify DOM objects: MakeBound installs one of them and
// IsDOMClass compares against both.
const TJSClassOps kTDOMClass = MakeDOMClass();
const TJSClassOps kTDOMInterfaceClass = MakeInterfaceClass();

}  // namespace tova2
