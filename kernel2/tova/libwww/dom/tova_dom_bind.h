// The DOM binding core: which script object stands for which page thing.
//
// A binding belongs to one page script engine. It makes the objects of
// windows, outline items, attributes, lists and child objects on first reach,
// keeps one object per thing in a 33-bucket table of bind entries, answers
// the interpreter's property operations on them through the interface
// modules' method and attribute tables, and releases every entry when the
// page goes. All bindings of a browser share one binding class.
#pragma once

#include "tova/libtova/tova_base.h"

#include "script/tjs_engine.h"
#include "script/tjs_object.h"
#include "script/tjs_value.h"
#include "tova/libtova/token/tova_token.h"

namespace tova2 {

struct TDOMBind;
struct TDOMBindClass;
struct TDOMPane;  // the pane as the binding sees it (tova_dom_neighbours.h)

// The record in which routines receive and return script values: the
// interpreter's own value kinds.
using TDOMValue = TJSValue;
inline tova_bool TDOMValue_IsObj(const TDOMValue* v) { return v->fKind == JS_PRM_OBJECT; }

// ---- Bind types ------------------------------------------------------------------------
enum : int32_t {
    TOVA_DOM_BIND_TYPE_METHOD = 1,
    TOVA_DOM_BIND_TYPE_CLASS = 2,
    TOVA_DOM_BIND_TYPE_NODE = 4,
    TOVA_DOM_BIND_TYPE_STYLE = 8,
    TOVA_DOM_BIND_TYPE_ATTR_NODE = 16,
    TOVA_DOM_BIND_TYPE_WINDOW = 32,
    TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT = 64,
    TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT = 128,
    TOVA_DOM_BIND_TYPE_SIMPLE_LIST = 256,
    TOVA_DOM_BIND_TYPE_COMPLEX_LIST = 512,
    TOVA_DOM_BIND_TYPE_INDEXED_OBJECT = 1024,
};
inline constexpr int32_t TOVA_DOM_BIND_BUCKETS = 33;

// ---- Interfaces: module number in the high byte, index in the low ------------------------
enum : int32_t {
    TOVA_DOM0_BAR = 0,
    TOVA_DOM0_HISTORY = 1,
    TOVA_DOM0_LOCATION = 2,
    TOVA_DOM0_MIMETYPEARRAY = 3,
    TOVA_DOM0_MIMETYPE = 4,
    TOVA_DOM0_NAVIGATOR = 5,
    TOVA_DOM0_PLUGINARRAY = 6,
    TOVA_DOM0_PLUGIN = 7,
    TOVA_DOM0_SCREEN = 8,
    TOVA_DOM0_WINDOWCOLLECTION = 9,
    TOVA_DOM0_CRYPTO = 10,
    TOVA_DOM0_WINDOW = 11,
    TOVA_DOM1_DOMIMPLEMENTATION = 256,
    TOVA_DOM1_DOCUMENTFRAGMENT = 257,
    TOVA_DOM1_DOCUMENT = 258,
    TOVA_DOM1_NODE = 259,
    TOVA_DOM1_NODELIST = 260,
    TOVA_DOM1_NAMEDNODEMAP = 261,
    TOVA_DOM1_CHARACTERDATA = 262,
    TOVA_DOM1_ATTR = 263,
    TOVA_DOM1_ELEMENT = 264,
    TOVA_DOM1_TEXT = 265,
    TOVA_DOM1_COMMENT = 266,
    TOVA_DOM1_CDATASECTION = 267,
    TOVA_DOM1_HTMLCOLLECTION = 273,
    TOVA_DOM1_HTMLDOCUMENT = 274,
    TOVA_DOM1_HTMLELEMENT = 275,
    TOVA_DOM1_HTMLBODYELEMENT = 284,
    TOVA_DOM1_HTMLFORMELEMENT = 285,
    TOVA_DOM1_HTMLSELECTELEMENT = 286,
    TOVA_DOM1_HTMLOPTIONELEMENT = 288,
    TOVA_DOM1_HTMLINPUTELEMENT = 289,
    TOVA_DOM1_HTMLTEXTAREAELEMENT = 290,
    TOVA_DOM1_HTMLANCHORELEMENT = 312,
    TOVA_DOM1_HTMLIMAGEELEMENT = 313,
    TOVA_DOM1_HTMLOBJECTELEMENT = 314,
    TOVA_DOM1_HTMLIFRAMEELEMENT = 328,
    TOVA_DOM2_CSS2PROPERTIES = 512,
};
inline constexpr int32_t TOVA_DOM_MODULE_COUNT = 3;
inline constexpr int32_t TOVA_DOM_INTERFACE_COUNTS[TOVA_DOM_MODULE_COUNT] = {12, 73, 4};

inline int32_t DOMIF_GetModuleNum(int32_t type) { return (type >> 8) & 0xFF; }
inline int32_t DOMIF_GetIndex(int32_t type) { return type & 0xFF; }
// Bit n of the mask: bit n mod 32 of word n div 32.
tova_bool DOMIF_TestBit(const uint32_t* mask, int32_t n);

// One per interface, in module order.
struct TDOMIfInfo {
    const char* fClassName;
    int32_t fNodeType;    // -1 for non-nodes
    const char* fNodeName;  // fixed node name, nil when none
    uint32_t fMask[3];    // the interfaces that are this one
};
// The record of an interface, nil for a type outside the modules.
const TDOMIfInfo* TDOMBind_GetIFInfo(int32_t type);
// Interface `a` is interface `b` (both of one module).
tova_bool DOMIF_Is(int32_t a, int32_t b);

// ---- Method and attribute records ------------------------------------------------------
// Modes of an attribute routine; it answers 1 when it did it (for the
// can-write query: when writing is possible).
enum : int32_t {
    TOVA_DOM_ATTR_PUT = 0,
    TOVA_DOM_ATTR_GET = 1,
    TOVA_DOM_ATTR_CANWRITE = 2,
};
// Kind bits of an attribute record read by the can-put query.
enum : uint32_t {
    TOVA_DOM_ATTRKIND_READONLY = 0x2,
    TOVA_DOM_ATTRKIND_MIXED = 0x4,  // the routine answers whether it can write
    TOVA_DOM_ATTRKIND_STRING = 0x8,
    TOVA_DOM_ATTRKIND_NUMBER = 0x10,
};
struct TDOMAttrRecord;
using TDOMAttrProc = int32_t (*)(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                 TDOMValue* value, int32_t mode);
struct TDOMMethodRecord {
    TToken fToken;  // fID: index within the module
    int32_t fArgCount;
    TJSNative fHandler;
    uint32_t fMask[3];
};
struct TDOMAttrRecord {
    TToken fToken;
    uint32_t fKind;
    uint32_t fMask[3];
    TDOMAttrProc fRoutine;
};
// An interface module: lookups by name (exact case), or by id when the name is nil.
struct TDOMIfModule {
    const TDOMMethodRecord* (*fLookupMethod)(const char* name, int32_t length, int32_t id);
    const TDOMAttrRecord* (*fLookupAttr)(const char* name, int32_t length, int32_t id);
    tova_bool (*fTestBit)(const uint32_t* mask, int32_t n);
    const TDOMIfInfo* fInfo;
    int32_t fStride;
    // The name of the family routine a record's trace line gives, and
    // whether the line begins with "interface.attribute, "; nil: the
    // attribute's own name stands.
    const char* (*fRoutineName)(const TDOMAttrRecord* record, tova_bool* with_prefix);
};

// ---- Script-message levels ----------------------------------------------------------------
enum : int32_t {
    TOVA_DOM_MSG_BIND_MADE = 0,
    TOVA_DOM_MSG_ENTRY_MADE = 1,
    TOVA_DOM_MSG_ENTRY_DROPPED = 2,
    TOVA_DOM_MSG_NO_ATTRIBUTE = 3,
    TOVA_DOM_MSG_METHOD = 4,
    TOVA_DOM_MSG_FEW_ARGUMENTS = 5,
    TOVA_DOM_MSG_DEAD_OBJECT = 6,
    TOVA_DOM_MSG_BIND_ENDED = 7,
};

// ---- Binding class ------------------------------------------------------------------------
using TDOMTraceProc = void (*)(const char* text);
using TDOMMessageProc = void (*)(TDOMBind* bind, int32_t level, TJSObject object, const char* text);
using TDOMBindCountProc = void (*)(void* cookie, int32_t made);
using TDOMNameProc = const char* (*)(TJSClass* engine, TJSObject object);
using TDOMNamedHook = tova_bool (*)(TJSThread* state, TJSObject object, TJSFixed name, TDOMValue* result);

struct TDOMBindClass {
    TJSClass* fEngine;  // its fHostData names this record
    int32_t fModules;
    const TDOMIfModule* fModuleTable[TOVA_DOM_MODULE_COUNT];
    TDOMBind* fBindList;
    TDOMTraceProc fTrace;
    TDOMMessageProc fMessage;
    TDOMBindCountProc fBindCount;
    void* fBindCountCookie;
    TDOMNameProc fClassNameOverride;
    TDOMNameProc fTypeNameOverride;
    TDOMNamedHook fNamedHook;
    TJSNative fImageConstructor;
    const struct URLSchemeInfo* fSchemes;  // the browser's scheme class, nil: the built-in schemes
    struct TNSPlugin* fPlugins;            // the browser's plug-in registry, nil when none
    struct TPluginHostList* fPluginList;   // the host's plug-in lists (tova_dom0_neighbours.h), nil: none
    uint32_t fFlags;         // bit 0: the document's `all` exists
    uint32_t fHostSettings;  // bit 2: text controls take the focus without text entry
    // The host's document cookie and referrer: 0 with a string (the caller
    // owns it), -5 none, -2 wait, -6 memory; any other result gives undefined.
    int32_t (*fCookieHook)(TDOMBind* bind, TJSThread* state, TJSObject document, TJSString* out);
    int32_t (*fReferrerHook)(TDOMBind* bind, TJSThread* state, TJSObject document, TJSString* out);
    struct TDOMClassSettings* fSettings;   // the level-0 settings, timers and dialogs (tova_dom0_attr.h)
};
TDOMBindClass* TDOMBindClass_OfEngine(TJSClass* engine);

// ---- Window records, entries, binding ------------------------------------------------------
struct TDOMWindowRecord {
    TDOMPane* fPane;
    TJSString fPending;  // text `write` collects, nil when none
    int32_t fValid;
    int32_t fReplacement;
    TDOMWindowRecord* fNext;
};

struct TDOMListItem {
    TJSObject fObject;
    TDOMListItem* fNext;
};

struct TDOMEntry {
    int32_t fType;
    TJSObject fObj;
    intptr_t fFlag;
    TDOMEntry* fNextInBucket;
    uintptr_t fOwner;
    uintptr_t fKey2;
    uintptr_t fKey3;      // ATTR_NODE name (TJSString), argument, or the element descriptor
    TJSString fValue;     // ATTR_NODE value
    TDOMEntry* fAttributes;  // NODE: its `attributes` list once made
    uint16_t fLen;        // lists: items collected
    uint16_t fMode;       // lists: traverse mode
    TDOMListItem* fFirst;
    TDOMListItem* fLast;
    tova_pix fCursor;     // the last item visited, nil before the first
    uint16_t fAttrsPending;
    uint16_t fCursorDone;
};

struct TDOMBind {
    TDOMBindClass* fClass;
    TDOMPane* fSelfPane;
    TJSContext* fContext;
    TDOMEntry* fBuckets[TOVA_DOM_BIND_BUCKETS];
    int32_t fEntries;
    TDOMWindowRecord* fWindows;
    TJSString fEmpty;
    TJSObject fDebugPrint;
    TJSObject fImage;  // the window's "Image" constructor, made once
    TDOMBind* fNextBind;
};

// ---- The DOM object classes ------------------------------------------------------------------
extern const TJSClassOps kTDOMClass;
extern const TJSClassOps kTDOMInterfaceClass;

TDOMBind* TDOMObj_GetBind(TJSClass* engine, TJSObject object);
TDOMEntry* TDOMObj_GetBindPix(TJSClass* engine, TJSObject object);
TDOMWindowRecord* TDOMObj_GetWindowPix(TJSClass* engine, TJSObject object);
int32_t TDOMObj_GetInterface(TJSClass* engine, TJSObject object);
void TDOMObj_SetBind(TJSClass* engine, TJSObject object, TDOMBind* bind);
void TDOMObj_SetBindPix(TJSClass* engine, TJSObject object, TDOMEntry* entry);
void TDOMObj_SetWindowPix(TJSClass* engine, TJSObject object, TDOMWindowRecord* record);
void TDOMObj_SetInterface(TJSClass* engine, TJSObject object, int32_t type);
// The outline item of a NODE, STYLE or ATTR_NODE object.
tova_pix TDOMObj_GetTreePix(TJSClass* engine, TJSObject object);
TDOMPane* TDOMObj_GetPane(TJSClass* engine, TJSObject object);
// A live DOM object: of a DOM class, with a window record not replaced, and
// still valid unless it is a Window or WindowCollection. A dead one is
// reported at level 6.
tova_bool TDOMObj_IsDOMObj(TJSClass* engine, TJSObject object);

// Page lookups. The layout item of an element (0 when none; with would-block
// set when the outline is ready but the layout is not); the URL of the
// object's page; the same but nil for pages that hide it; its fragment text.
tova_pix TDOMObj_GetLayoutItem(TJSThread* state, TJSObject object, TDOMPane** out_page);
const char* TDOMObj_GetDocURL(TJSThread* state, TJSObject object);
const char* TDOMObj_GetShownURL(TJSThread* state, TJSObject object);
const char* TDOMObj_GetDocFragment(TJSThread* state, TJSObject object);

// ---- Binding operations ------------------------------------------------------------------------
// Every operation that gives an object writes it into `result` as kind 11,
// or undefined (kind 6) after raising the memory error.
TJSObject TDOMBind_GetWindowObj(TDOMBind* bind, TJSThread* state, TJSObject ready, TDOMValue* result, TDOMPane* pane,
                                tova_bool self);
TJSObject TDOMBind_NewClassObj(TDOMBind* bind, TJSThread* state, int32_t type, TDOMValue* result);
// With type -1 the interface comes from the item (Text, or the element's own).
TJSObject TDOMBind_NewNodeObj(TDOMBind* bind, TJSThread* state, TDOMWindowRecord* window, tova_pix item, intptr_t flag,
                              int32_t type, TDOMValue* result);
TJSObject TDOMBind_NewStyleObj(TDOMBind* bind, TJSThread* state, TDOMWindowRecord* window, tova_pix item,
                               intptr_t flag, TDOMValue* result);
TJSObject TDOMBind_NewAttrNodeObj(TDOMBind* bind, TJSThread* state, TDOMWindowRecord* window, tova_pix item,
                                  const char* name, int32_t name_length, const char* value, int32_t value_length,
                                  intptr_t flag, TDOMValue* result);
TJSObject TDOMBind_NewSimpleObj(TDOMBind* bind, TJSThread* state, TJSObject parent, const TToken* token, intptr_t flag,
                                int32_t type, TDOMValue* result);
TJSObject TDOMBind_NewComplexObj(TDOMBind* bind, TJSThread* state, TJSObject parent, const TToken* token,
                                 TJSFixed argument, int32_t type, TDOMValue* result);
TJSObject TDOMBind_NewIndexedObj(TDOMBind* bind, TJSThread* state, TJSObject parent, int32_t index,
                                 tova_bool read_only, int32_t type, TDOMValue* result);
// `argument` is the raw name argument of a simple list (an element kind
// token id, -1 for none); a complex list takes a fixed string (nil: none).
TJSObject TDOMBind_NewSimpleList(TDOMBind* bind, TJSThread* state, TJSObject parent, const TToken* token,
                                 intptr_t argument, int32_t ignored, int32_t type, TDOMValue* result);
TJSObject TDOMBind_NewComplexList(TDOMBind* bind, TJSThread* state, TJSObject parent, const TToken* token,
                                  TJSFixed name, int32_t ignored, int32_t type, TDOMValue* result);
// The element's `attributes` list, made once; null (kind 7) without an object.
TJSObject TDOMBind_GetAttributesList(TDOMBind* bind, TJSThread* state, TJSObject element, int32_t ignored,
                                     TDOMValue* result);
void TDOMBind_ResetList(TDOMBind* bind, TJSThread* state, TJSObject list);
// The key's fields that count for its type; the object of an equal entry, or nil.
TJSObject TDOMBind_LookupEntry(TDOMBind* bind, const TDOMEntry* key);
tova_bool TDOMBind_CheckAccess(TJSThread* state, TJSObject object, const TDOMAttrRecord* record, tova_bool reading);
// The method record a method's function object stands for (nil for another object).
const TDOMMethodRecord* TDOMBind_MethodRecordOf(TJSClass* engine, TJSObject function);
// The URL's bytes up to the start of its path (scheme, host and port), as the access rule compares them.
int32_t TDOMBind_OriginLength(const char* url);
// The binding of the calling state: its context's own.
TDOMBind* TDOMBind_OfState(TJSThread* state);
// The object a property operation on a window really reaches (see the redirect rule).
TJSObject TDOMBind_RedirectObject(TJSThread* state, TJSObject object);

// Entry life: the binding owns one lock on each entry's object; releasing
// unlocks it (and a list's items) and frees what the key owned.
void TDOMBind_ReleaseEntry(TDOMBind* bind, TDOMEntry* entry);
// Takes the entry out of the table, releases and frees it (reported at level 2).
void TDOMBind_DropEntry(TDOMBind* bind, TDOMEntry* entry);
// Writes one entry to the trace hook, one line.
void TDOMBind_DumpEntry(const TDOMEntry* entry, TDOMBind* bind);
void TDOMBind_Message(TDOMBind* bind, int32_t level, TJSObject object, const char* text);
void TDOMBind_Trace(TDOMBindClass* klass, const char* text);

// The script string of a text (nil with the memory error).
TJSString TDOMBind_NewString(TJSThread* state, const char* text, int32_t length);

}  // namespace tova2
