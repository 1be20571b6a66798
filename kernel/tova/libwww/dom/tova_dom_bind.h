// DOM bindings: the binding core: the binding class's window entries and
// interface modules, the binding of a page script engine with its origin and
// its table of bind entries, which gives each DOM item one script object, and
// the accessors of the DOM objects that carry their binding and entry.
#pragma once

#include "script/tjs_interp_state.h"
#include "script/tjs_value.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/browser/tova_dombind.h"

struct TJSThread;
struct TJSClassOps;
struct TNetDoc;

// Bind entry types.
enum : int16_t {
    TOVA_DOM_BIND_TYPE_METHOD = 0,
    TOVA_DOM_BIND_TYPE_REDIRECT_OBJECT = 1,
    TOVA_DOM_BIND_TYPE_CLASS = 2,
    TOVA_DOM_BIND_TYPE_PROTOTYPE = 3,
    TOVA_DOM_BIND_TYPE_NODE = 4,
    TOVA_DOM_BIND_TYPE_STYLE = 5,
    TOVA_DOM_BIND_TYPE_ATTR_NODE = 6,
    TOVA_DOM_BIND_TYPE_WINDOW_OBJECT = 7,
    TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT = 8,
    TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT = 9,
    TOVA_DOM_BIND_TYPE_SIMPLE_LIST = 10,
    TOVA_DOM_BIND_TYPE_TAGNAME_LIST = 11,
    TOVA_DOM_BIND_TYPE_COMPLEX_LIST = 12,
    TOVA_DOM_BIND_TYPE_INDEXED_OBJECT = 13,
};

// Entry flag bits.
enum : uint16_t {
    TOVA_DOM_BIND_FLAG_READONLY = 0x1,
    TOVA_DOM_BIND_FLAG_SECOND = 0x2,
};

// Class ids of the DOM script classes.
enum : int32_t {
    TOVA_DOM_CLASS_OBJECT = 15,
    TOVA_DOM_CLASS_REDIRECT = 16,
    TOVA_DOM_CLASS_CLASS = 17,
    TOVA_DOM_CLASS_PROTOTYPE = 18,
    TOVA_DOM_CLASS_DETACHED = 19,
};

// The user words of a DOM object.
enum : int32_t {
    TOVA_DOMOBJ_WORD_BIND = 0,
    TOVA_DOMOBJ_WORD_BIND_PIX = 1,
    TOVA_DOMOBJ_WORD_WINDOW_PIX = 2,
};

// Binding flag bits.
enum : uint32_t {
    TOVA_DOM_BIND_ABOUT_BLANK = 0x1,
    // The page set its document's domain (to its host or a tail of it).
    TOVA_DOM_BIND_DOMAIN_SET = 0x2,
};

// What the binding event hook hears.
enum : int32_t {
    TOVA_DOM_EVENT_INITIALIZED = 0,
    TOVA_DOM_EVENT_ENTRY_ADDED = 1,
    TOVA_DOM_EVENT_ENTRY_REMOVED = 2,
    TOVA_DOM_EVENT_NO_ATTRIBUTE = 3,
    TOVA_DOM_EVENT_NO_METHOD = 4,
    TOVA_DOM_EVENT_TOO_FEW_ARGUMENTS = 5,
    TOVA_DOM_EVENT_WINDOW_INVALID = 6,
    TOVA_DOM_EVENT_FINALIZED = 7,
};

// Interface ids: the module number in the high byte, the index in the low.
enum : int32_t {
    TOVA_DOM0_IF_BAR = 0,
    TOVA_DOM0_IF_HISTORY = 1,
    TOVA_DOM0_IF_LOCATION = 2,
    TOVA_DOM0_IF_MIMETYPEARRAY = 3,
    TOVA_DOM0_IF_MIMETYPE = 4,
    TOVA_DOM0_IF_NAVIGATOR = 5,
    TOVA_DOM0_IF_SKYLOOM = 6,
    TOVA_DOM0_IF_PLUGINARRAY = 7,
    TOVA_DOM0_IF_PLUGIN = 8,
    TOVA_DOM0_IF_SCREEN = 9,
    TOVA_DOM0_IF_WINDOWCOLLECTION = 10,
    TOVA_DOM0_IF_CRYPTO = 11,
    TOVA_DOM0_IF_EXTERNAL = 12,
    TOVA_DOM0_IF_WINDOW = 13,
    TOVA_DOM0_IF_XMLSERIALIZER = 15,
    TOVA_DOM1_IF_DOMIMPLEMENTATION = 256,
    TOVA_DOM1_IF_DOCUMENTFRAGMENT = 257,
    TOVA_DOM1_IF_DOCUMENT = 258,
    TOVA_DOM1_IF_NODE = 259,
    TOVA_DOM1_IF_NODELIST = 260,
    TOVA_DOM1_IF_NAMEDNODEMAP = 261,
    TOVA_DOM1_IF_CHARACTERDATA = 262,
    TOVA_DOM1_IF_ATTR = 263,
    TOVA_DOM1_IF_ELEMENT = 264,
    TOVA_DOM1_IF_TEXT = 265,
    TOVA_DOM1_IF_COMMENT = 266,
    TOVA_DOM1_IF_CDATASECTION = 267,
    TOVA_DOM1_IF_DOCUMENTTYPE = 268,
    TOVA_DOM1_IF_PROCESSINGINSTRUCTION = 272,
    TOVA_DOM1_IF_HTMLCOLLECTION = 273,
    TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION = 274,
    TOVA_DOM1_IF_HTMLDOCUMENT = 275,
    // The HTML element interfaces run from here to HTMLIFRAMEELEMENT.
    TOVA_DOM1_IF_HTMLELEMENT = 276,
    TOVA_DOM1_IF_HTMLLINKELEMENT = 279,
    TOVA_DOM1_IF_HTMLTITLEELEMENT = 280,
    TOVA_DOM1_IF_HTMLISINDEXELEMENT = 283,
    TOVA_DOM1_IF_HTMLSTYLEELEMENT = 284,
    TOVA_DOM1_IF_HTMLBODYELEMENT = 285,
    TOVA_DOM1_IF_HTMLFORMELEMENT = 286,
    TOVA_DOM1_IF_HTMLSELECTELEMENT = 287,
    TOVA_DOM1_IF_HTMLOPTGROUPELEMENT = 288,
    TOVA_DOM1_IF_HTMLOPTIONELEMENT = 289,
    TOVA_DOM1_IF_HTMLINPUTELEMENT = 290,
    TOVA_DOM1_IF_HTMLTEXTAREAELEMENT = 291,
    TOVA_DOM1_IF_HTMLBUTTONELEMENT = 292,
    TOVA_DOM1_IF_HTMLLABELELEMENT = 293,
    TOVA_DOM1_IF_HTMLFIELDSETELEMENT = 294,
    TOVA_DOM1_IF_HTMLLEGENDELEMENT = 295,
    TOVA_DOM1_IF_HTMLULISTELEMENT = 296,
    TOVA_DOM1_IF_HTMLOLISTELEMENT = 297,
    TOVA_DOM1_IF_HTMLLIELEMENT = 301,
    TOVA_DOM1_IF_HTMLANCHORELEMENT = 313,
    TOVA_DOM1_IF_HTMLIMAGEELEMENT = 314,
    TOVA_DOM1_IF_HTMLOBJECTELEMENT = 315,
    TOVA_DOM1_IF_HTMLPARAMELEMENT = 316,
    TOVA_DOM1_IF_HTMLAPPLETELEMENT = 317,
    TOVA_DOM1_IF_HTMLEMBEDELEMENT = 318,
    TOVA_DOM1_IF_HTMLAREAELEMENT = 320,
    TOVA_DOM1_IF_HTMLSCRIPTELEMENT = 321,
    TOVA_DOM1_IF_HTMLTABLEELEMENT = 322,
    TOVA_DOM1_IF_HTMLTABLESECTIONELEMENT = 325,
    TOVA_DOM1_IF_HTMLTABLEROWELEMENT = 326,
    TOVA_DOM1_IF_HTMLFRAMESETELEMENT = 328,
    TOVA_DOM1_IF_HTMLIFRAMEELEMENT = 330,
};
// The token of the document's whole collection: its attribute's index in
// the level-1 attribute vocabulary.
inline constexpr int32_t TOVA_DOM1_ATTR_TOKEN_ALL = 10;
inline int32_t DOMIF_GetModuleNum(int32_t id) { return id >> 8; }
inline int32_t DOMIF_GetIndex(int32_t id) { return id & 0xFF; }
// The level-1 interface of the id, -1 for another module's.
inline int32_t DOMIF_Level1(int32_t id) { return DOMIF_GetModuleNum(id) == 1 ? 256 + DOMIF_GetIndex(id) : -1; }

// The binding class's flags (its fFlags), in one list so that no two share
// a bit: the preferences set the low four (cookies on, off line) and 0x10
// (no requests of the pages' own), the generations the others.
enum : uint32_t {
    TOVA_DOM_CLASS_COOKIES_ENABLED = 0x4,
    TOVA_DOM_CLASS_OFF_LINE = 0x8,
    TOVA_DOM_CLASS_NO_XMLHTTPREQUEST = 0x10,
    // The dialogs are off: alert, confirm and prompt answer at once.
    TOVA_DOM_CLASS_NO_DIALOGS = 0x20,
    // The window keeps its scroll offsets to itself: pageXOffset,
    // pageYOffset, scrollX and scrollY read no value, as they are not served.
    TOVA_DOM_CLASS_NO_SCROLL_OFFSETS = 0x40,
    // The navigator tells only the five texts its handsets configure
    // (appCodeName, appName, appVersion, language, platform); its other
    // texts read no value, whatever the host set.
    TOVA_DOM_CLASS_FIVE_NAVIGATOR_TEXTS = 0x80,
    // The window has no crypto object behind its `crypto`: reading or
    // writing it tells the host of an attribute not served.
    TOVA_DOM_CLASS_NO_CRYPTO = 0x100,
    // The style objects of the BREK08-2nd handsets: no cssText row, colours
    // written in upper case ("transparent" for none), and the body's
    // computed style read from the box that encloses it.
    TOVA_DOM_CLASS_OLDER_STYLES = 0x200,
    // The shorter token tables of the BREK08-2nd handsets (no interface
    // names on the window, no namespace methods, a read-only domain, string
    // hspace and vspace, lowSrc) and their navigator, whose five texts are
    // the binding's own, whatever the host set.
    TOVA_DOM_CLASS_SHORT_TABLES = 0x400,
    // The BREK08-2nd handsets' events: any write of cancelBubble stops the
    // event, returnValue steers nothing, and createEvent knows only the
    // plural module names, each for its own types.
    TOVA_DOM_CLASS_OLDER_EVENTS = 0x800,
    // The BREK08-2nd handsets build no script classes of style sheets:
    // CSS2Properties, CurrentStyle, StyleSheetList, StyleSheet, MediaList
    // and CSSStyleDeclaration read no value on the window.
    TOVA_DOM_CLASS_NO_STYLE_CLASSES = 0x1000,
    // The BREK08-2nd handsets' names: a window knows Image and Option but no
    // request or processor constructors, a window or a document names its
    // elements by their kind alone (the first of the name it keeps, else
    // the first of the id), never a collection; a form names its controls
    // alone and a node list its items by id, then by name.
    TOVA_DOM_CLASS_OLDER_NAMES = 0x2000,
    // The BREK08-2nd handsets' methods: sixteen of them only tell the host
    // they are not carried out, as do clear() (after blanking the page),
    // home() (after going home) and the window's moves and sizes (no error);
    // item() always picks by position, hasFeature() knows HTML 1.0 alone,
    // text offsets count bytes, an attribute has its element's children,
    // assign() checks no scheme and listeners go only to the events they know.
    TOVA_DOM_CLASS_OLDER_METHODS = 0x4000,
};
// A new flag joins this list too: two of one bit make their sum differ from
// their union.
constexpr uint32_t kTDOMClassFlags[] = {
    TOVA_DOM_CLASS_COOKIES_ENABLED,
    TOVA_DOM_CLASS_OFF_LINE,
    TOVA_DOM_CLASS_NO_XMLHTTPREQUEST,
    TOVA_DOM_CLASS_NO_DIALOGS,
    TOVA_DOM_CLASS_NO_SCROLL_OFFSETS,
    TOVA_DOM_CLASS_FIVE_NAVIGATOR_TEXTS,
    TOVA_DOM_CLASS_NO_CRYPTO,
    TOVA_DOM_CLASS_OLDER_STYLES,
    TOVA_DOM_CLASS_SHORT_TABLES,
    TOVA_DOM_CLASS_OLDER_EVENTS,
    TOVA_DOM_CLASS_NO_STYLE_CLASSES,
    TOVA_DOM_CLASS_OLDER_NAMES,
    TOVA_DOM_CLASS_OLDER_METHODS,
};
constexpr bool TDOMClassFlags_Apart()
{
    uint32_t all = 0, sum = 0;
    for (uint32_t flag : kTDOMClassFlags) {
        all |= flag;
        sum += flag;
    }
    return all == sum;
}
static_assert(TDOMClassFlags_Apart(), "each flag of the binding class has a bit of its own");

// ---- Interface modules ------------------------------------------------------------------
// Attribute record flags.
enum : uint32_t {
    TOVA_DOM_ATTR_READONLY = 0x2,
    TOVA_DOM_ATTR_PROBE = 0x4,  // writable only when its handler's probe says so
    TOVA_DOM_ATTR_FLAG8 = 0x8,
    TOVA_DOM_ATTR_FLAG10 = 0x10,
    TOVA_DOM_ATTR_NOENUM = 0x20,
};
// An attribute or method record: its name, its flags or token, and the bit
// set of the interfaces of its module that carry it.
struct TDOMAttrRecord {
    const char* fName;
    uint32_t fFlags;
    const uint32_t* fInterfaces;
    int32_t fToken;
};
struct TDOMMethodRecord {
    const char* fName;
    int32_t fToken;
    const uint32_t* fInterfaces;
    int32_t fArgCount;
};
// Modes of an attribute handler and of an access.
enum : int32_t { TOVA_DOM_MODE_WRITE = 0, TOVA_DOM_MODE_READ = 1, TOVA_DOM_MODE_CALL = 2 };
// An attribute's handler: mode 1 reads into the value (1 when it made one);
// mode 0 writes it, and with no value is a probe that answers 0 when the
// attribute cannot be written now.
using TDOMAttrHandler = int32_t (*)(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                    const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
// One info record per interface: its node type, its parent interface (negative
// for none) and the bit set of the interfaces derived from it (itself too).
struct TDOMIfInfo {
    int32_t fNodeType;
    int32_t fParent;
    const uint32_t* fDerived;
};
// A constructor a window offers under its name: the routine and the count
// of arguments it declares.
struct TDOMConstructorEntry {
    const char* fName;
    TJSNative fRoutine;
    int32_t fArgs;
};
struct TDOMIfModule {
    // By name, or with a nil name the record of that index (nil past the last).
    const TDOMMethodRecord* (*fMethodLookup)(const TDOMIfModule* module, const char* name, int32_t length,
                                             TJSNative* out_routine);
    const TDOMAttrRecord* (*fAttrLookup)(const TDOMIfModule* module, const char* name, int32_t length,
                                         TDOMAttrHandler* out_handler);
    tova_bool (*fIsMember)(const uint32_t* set, int32_t index);
    const TDOMIfInfo* fInfo;
    int32_t fInterfaceCount;
    const char* const* fNames;
};
// The index a module's lookup serves: by name through the table's find
// (nil for a name not in it), or with a nil name the index in `length`;
// -1 for none.
template <typename Find>
int32_t DOMIF_LookupIndex(Find find, const char* name, int32_t length, int32_t count)
{
    int32_t id = length;
    if (name) {
        const auto* token = find(name, length);
        if (!token)
            return -1;
        id = token->fToken.fID;
    }
    return id >= 0 && id < count ? id : -1;
}
// The membership test of a plain bit set: bit n of word n >> 5, answered
// as that bit's own value (0x2 for bit 1), 0 when it is clear.
tova_bool DOMNameTable_TestBit(const uint32_t* set, int32_t index);
// The module of an interface id; nil when the class has none of that number.
const TDOMIfModule* DOMIF_Module(const TDOMBindClass* klass, int32_t interface_id);
// The info record of an interface; nil when unknown.
const TDOMIfInfo* DOMIF_Info(const TDOMBindClass* klass, int32_t interface_id);
const char* DOMIF_Name(const TDOMBindClass* klass, int32_t interface_id);
// B is a kind of A: one module, and A's derived set holds B.
tova_bool DOMIF_IsKindOf(const TDOMBindClass* klass, int32_t b, int32_t a);
int32_t DOMBind_GetNodeType(const TDOMBindClass* klass, int32_t interface_id);

// ---- The binding class ------------------------------------------------------------------
// The page depot's set-up of the class: its navigator defaults, the module
// block (a count, at most 4, and the records), the host values and the
// engine instance, whose host data then names the class. 1, or 0 with
// nothing left made.
int32_t TDOMBindClass_Create(TDOMBindClass* klass, TBrowser* browser, int32_t modules,
                             const TDOMIfModule* const* module_records, uint32_t host_value, uint32_t host_value2,
                             TJSClass* engine);
// The window entries must all be gone by now.
void TDOMBindClass_Destroy(TDOMBindClass* klass);
// The class that the engine instance's hooks reach; nil for an engine the
// bindings did not set up.
TDOMBindClass* TDOMBindClass_OfEngine(TJSClass* engine);
// Slot 0 keeps a counted copy of the text and refuses none; 1 to 15 a plain
// copy, none clearing the slot. 1, or 0 when memory is short.
int32_t TDOMBindClass_SetNavigatorString(TDOMBindClass* klass, int32_t slot, const char* text);
void TDOMBindClass_InstallDebugHooks(TDOMBindClass* klass, TDOMBindDebugPrint print, TDOMBindEventHook hook);
// Tells the debug event hook (when one is installed) that the method `text`
// of the object `self` was called with too few arguments.
void TDOMBind_TooFewArguments(TDOMBind* bind, TJSValue* self, const char* text);
// Every window entry of the pane becomes invalid (its binding's table is
// dumped first); with `gone` its pane is marked gone too.
void TDOMBindClass_ClosePaneWindows(TDOMBindClass* klass, TBrowserPane* pane, tova_bool gone);
// The object of the item in a window still open on the document (nil
// none); the flag is 0 when there is one, else 1, so that the document
// keeps a removed subtree while scripts may still reach it.
TJSObject TDOMBindClass_FindNodeObject(TDOMBindClass* klass, TNetDoc* document, tova_pix item, int32_t* out_flag);
// Before the document's outline changes at the item (and the second, nil
// or the same for none): the lists of its open windows that the change
// touches forget their items.
void TDOMBindClass_OutlineWillChange(TDOMBindClass* klass, TNetDoc* document, tova_pix item, tova_pix second);

// ---- Window entries ---------------------------------------------------------------------
enum : uint32_t {
    TOVA_DOM_WINDOW_INVALID = 0x1,    // closed or navigated away
    TOVA_DOM_WINDOW_GONE = 0x2,       // the pane itself is gone
    TOVA_DOM_WINDOW_DISCARDED = 0x4,  // the whole document is discarded
};
struct TDOMWindowEntry {
    TDOMWindowEntry* fNext;
    TBrowserPane* fPane;
    TNetDoc* fDocument;  // set when a binding attaches, nil before
    TDOMBind* fBind;     // nil while none serves the pane
    uint32_t fFlags;
    int32_t fRefCount;
    void (*fRelease)(TDOMWindowEntry* entry);
    TNetDoc* fOwnDocument;  // a detached document's, which the release frees
    struct TContent* fOwnContent;  // the text a detached document was written from, freed after it
};
// The pane's valid entry with one more reference, or a new one (count 1)
// chained last; nil when memory is short.
TDOMWindowEntry* TDOMBind_FindOrCreateWindowEntry(TDOMBindClass* klass, TBrowserPane* pane);
TDOMWindowEntry* TDOMBind_CreateWindowEntry(TDOMBindClass* klass, TBrowserPane* pane);
// +1 or -1 on the count; at zero the entry is released and unchained.
void TDOMBind_WindowEntryReference(TDOMBindClass* klass, TDOMWindowEntry* window, int32_t delta);
// The binding serving the window; for a valid window that none serves yet,
// its pane's engine is opened (when the pane's scripts may run) and its
// binding then serves it. Nil when no engine can be had.
TDOMBind* TDOMBind_BindingOfWindow(TDOMBindClass* klass, TDOMWindowEntry* window);
// The pane's page script engine, opened now when no script has run there
// yet: false when the pane's scripts cannot run or memory ran short.
tova_bool TDOMBind_OpenPaneEngine(TBrowserPane* pane);
// The window's document; nil when the window is invalid or has none whose
// tree is ready for scripts.
TNetDoc* TDOMBind_DocumentOfWindow(TDOMBindClass* klass, TDOMWindowEntry* window);
// Whether a read of the item must wait for the document's parser to close
// it. A script the parser itself waits for (one of the document's script
// elements, or one such a script wrote) reads what is there now: the item
// could never close while that script waits.
tova_bool TDOMBind_WaitsForParser(const TJSThread* thread, TNetDoc* doc, tova_pix item);
// The same, with the thread's break request set when it must wait.
tova_bool TDOMBind_BreakOnOpenItem(TJSThread* thread, TNetDoc* doc, tova_pix item);
// The thread's break request for a wait on a document's parser: the
// scripts the parser waits for run while it waits.
void TDOMBind_BreakForParser(TJSThread* thread);

// ---- Bindings ---------------------------------------------------------------------------
// The origin (a new reference) a document of this URL goes by on its own:
// nil for no URL, one without scheme or host, and about:blank, which goes
// by its holder's. False when memory is short.
tova_bool TDOMBind_AddressOrigin(TFixedString url, TFixedString* out);
// The binding of a page script engine's context, with the URL of its document
// (nil none) and its owner. 1, or 0 with nothing left made.
int32_t TDOMBind_Initialize(TDOMBind* bind, TDOMBindClass* klass, TJSClass* engine, TJSContext* context,
                            TFixedString url, void* owner);
// Every entry's object but the methods' is detached (class 19, no binding,
// no prototype), so that what scripts still hold is inert; the entries are
// freed and the window is let go. The life hook's answer, or the binding.
TDOMBind* TDOMBind_Finalize(TDOMBind* bind);
// The binding serves the pane's window: it takes a reference to the pane's
// window entry and names it; the entry shows the document. False when
// memory is short.
tova_bool TDOMBind_AttachWindow(TDOMBind* bind, TBrowserPane* pane, TNetDoc* document);
TJSContext* TDOMBind_ScriptContext(const TDOMBind* bind);
TJSObject TDOMBind_GlobalObject(const TDOMBind* bind);
// The binding of the running thread's context; nil outside page scripts.
TDOMBind* TDOMBind_OfThread(const TJSThread* thread);

// The binding's local parameters, by id (TOVA_DBLCPRM_*): a word each.
enum : int32_t { TOVA_DBLCPRM_DIALOG = 30000 };
struct TDOMLocalParam {
    TDOMLocalParam* fNext;
    int32_t fId;
    uintptr_t fValue;
};
TDOMLocalParam* TDOMBind_FindLocalParam(TDOMBind* bind, int32_t id);
// False when memory is short.
tova_bool TDOMBind_SetLocalParam(TDOMBind* bind, int32_t id, uintptr_t value);
void TDOMBind_RemoveLocalParam(TDOMBind* bind, int32_t id);

// ---- Bind entries -----------------------------------------------------------------------
// What an entry describes: its type and flags and the key fields of the type.
// The first key word is the hash's; strings are the entry's once added (a
// fixed name for a namespace URI, prefix and local name, a script string for
// an attribute node's value and an argument string).
struct TDOMBindKey {
    int16_t fType;
    uint16_t fFlags;
    uintptr_t fWords[2];  // the first two key words of every type
    // Attribute nodes: the local name's hash is word 0, the owner word 1.
    // Lists and objects: the parent word 0, the token word 1.
    uintptr_t fArgument;  // a list's argument, an indexed object's index
    TJSFixed fURI;
    TJSFixed fPrefix;
    TJSFixed fLocalName;
    TJSString fValue;     // an attribute node's value; a complex kind's argument string
};

// An entry of the binding's table (a tank block); the object is nil while
// it is being made. Lists keep a chain of cached item records.
struct TDOMBindEntry {
    TDOMBindKey fKey;
    TJSObject fObj;
    TDOMBindEntry* fLink;  // the next entry of its bucket
    // A live list's (tova_dom_list.h): its cached items, their count, its
    // traverse mode and the cursor of its walk of the document.
    struct TDOMListItem* fFirstItem;
    struct TDOMListItem* fLastItem;
    int16_t fCount;
    int16_t fMode;
    tova_pix fCursor;     // the last item the walk gave, nil before the first
    int16_t fDirection;   // the walk's direction there
    tova_bool fWalkDone;  // the walk has run to its end
    // A document-property list's picture, object, applet or embed whose id
    // (not name) is the list's name: the answer when no element has the name.
    tova_pix fRemembered;
    // No item of the list carries a name: a name read finds none without a
    // walk. Scripts read a select's methods through its names between each
    // of their changes, and the changes that bring no name leave this set.
    tova_bool fNoNames;
    TDOMBindEntry* fNextList;  // a live list's next in its binding's chain
};

// The bucket of a key: its type and flags read as one unsigned word, plus its
// first key word, modulo 33.
int32_t TDOMBind_Bucket(const TDOMBindKey* key);
tova_bool TDOMBind_SameKey(const TDOMBindKey* a, const TDOMBindKey* b);
// The chains of the binding's entries, grouped by bucket in bucket order:
// their count, the head of one, and the bucket that chain belongs to.
int32_t TDOMBind_ChainCount(const TDOMBind* bind);
TDOMBindEntry** TDOMBind_ChainAt(TDOMBind* bind, int32_t chain);
int32_t TDOMBind_ChainBucket(const TDOMBind* bind, int32_t chain);
// The head of the chain that holds, or would hold, an entry of the key.
TDOMBindEntry** TDOMBind_ChainOf(TDOMBind* bind, const TDOMBindKey* key);
// Whether entries of the type are live lists of the document.
bool TDOMBind_IsListType(int32_t type);
// The object of the entry with an equal key; nil when none.
TJSObject TDOMBind_FindEntry(TDOMBind* bind, const TDOMBindKey* key);
TJSObject TDOMBind_FindNodeEntry(TDOMBind* bind, tova_pix item, TDOMWindowEntry* window, tova_bool readonly);
// A new entry for the key and the object (the key must not be there yet),
// which then owns the key's strings: the object's words name the entry and
// the window, which gains a reference. False without memory (the key keeps
// its strings).
tova_bool TDOMBind_AddEntry(TDOMBind* bind, TDOMBindKey* key, TJSObject object, TDOMWindowEntry* window);
// What the key owns (its strings), released and cleared.
void TDOMBind_ReleaseKey(TDOMBindKey* key);
// The entry's own part released (a lock of the cached kinds, the strings,
// cached items); its object is cleared.
void TDOMBind_ReleaseEntry(TDOMBindEntry* entry, TDOMBind* bind);
void TDOMBind_RemoveEntryFromHash(TDOMBind* bind, TDOMBindEntry* entry);
// A dying object's entry: the event hook hears of it (code 2), the entry is
// released, unhashed and freed, and the object lets its window go.
void TDOMBind_FreeEntryOfObject(TJSClass* engine, TJSObject object);

// ---- DOM objects ------------------------------------------------------------------------
// The object a method's `this` names; nil for any other value.
inline TJSObject TDOMObj_Self(const TJSValue* self)
{
    return self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
}
tova_bool TDOMObj_IsDOMObjX(TJSClass* engine, TJSObject object);
tova_bool TDOMObj_IsRedirectObj(TJSClass* engine, TJSObject object);
tova_bool TDOMObj_IsAnyClassObj(TJSClass* engine, TJSObject object);
// Valid: of the class, and its window still valid (a DOM object whose window
// is not tells the event hook, code 6).
tova_bool TDOMObj_IsValidDOMObj(TJSClass* engine, TJSObject object);
tova_bool TDOMObj_IsValidClassObj(TJSClass* engine, TJSObject object);
tova_bool TDOMObj_IsValidPrototypeObj(TJSClass* engine, TJSObject object);
tova_bool TDOMObj_IsValidRedirectObj(TJSClass* engine, TJSObject object);
TDOMBind* TDOMObj_GetBind(TJSClass* engine, TJSObject object);
TDOMBindEntry* TDOMObj_GetBindPix(TJSClass* engine, TJSObject object);
int32_t TDOMObj_GetInterface(TJSClass* engine, TJSObject object);
TDOMWindowEntry* TDOMObj_GetWindowPix(TJSClass* engine, TJSObject object);
void TDOMObj_SetInterface(TJSClass* engine, TJSObject object, int32_t interface_id);
void TDOMObj_SetBind(TJSClass* engine, TJSObject object, TDOMBind* bind);
void TDOMObj_SetBindPix(TJSClass* engine, TJSObject object, TDOMBindEntry* entry);
void TDOMObj_SetWindowPix(TJSClass* engine, TJSObject object, TDOMWindowEntry* window);
// The outline item of a node, style or attribute-node object; nil for others.
tova_pix TDOMObj_GetItem(TJSClass* engine, TJSObject object);
// The pane of the object's window (classes 15 and 16); nil when it is gone.
TBrowserPane* TDOMObj_GetPane(TJSClass* engine, TJSObject object);
// Where the load of the object's pane stands: TOVA_DOM_PANE_READY with the
// pane when its document is ready for scripts; TOVA_DOM_PANE_NONE (pane nil)
// when the pane is gone or shows nothing; TOVA_DOM_PANE_LOADING (pane given)
// while its next page is on its way (TDOMBind_PaneLoadPending).
enum : int32_t { TOVA_DOM_PANE_READY = 0, TOVA_DOM_PANE_NONE = -1, TOVA_DOM_PANE_LOADING = -2 };
int32_t TDOMObj_GetPaneWithLoadState(TJSClass* engine, TJSObject object, TBrowserPane** out_pane);
// The URL of what the object's window shows now (no new reference); nil none.
TURLString TDOMObj_GetCurrentURL(TJSClass* engine, TJSObject object);
// The same, but nil while what it shows is a text a program wrote (a
// placeholder, which has no address of its own).
TURLString TDOMObj_GetCurrentURLUnlessPlaceholder(TJSClass* engine, TJSObject object);
// The fragment of what the window shows now (the content's, no new
// reference); nil none.
TString TDOMObj_GetCurrentFragment(TJSClass* engine, TJSObject object);

// The DOM object of an outline item in the window.
TJSObject TDOMBind_NodeObject(TDOMBind* bind, TJSThread* thread, tova_pix item, TDOMWindowEntry* window,
                              int32_t interface_id, TJSValue* out);
