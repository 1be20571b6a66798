/*
 * Answers script reads and writes of the attributes of the window, navigator, screen, location,
 * history, bar, plug-in and MIME-type objects from one constant table. A name or number is looked
 * up to a record, which carries the kind flags, the interfaces it belongs to and the family
 * routine that serves it. One routine serves many attributes and tells them apart mostly by
 * comparing the record's address, so the record handed in has to come from this table. Routines
 * return 1 with the value set, or 0 when the access failed. The data comes from the pane, its
 * browser and browser window, the plug-in list, or the class settings that the functions at the
 * end set up and clear.
 */
#include "tova/libwww/dom/tova_dom0_attr.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/token/tova_token.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom_event.h"
#include "tova/libwww/dom/tova_dom_values.h"

namespace tova2 {

// Stands in wherever the bind class has no settings, and is copied by TDOMClassSettings_Initialize
// when it gets no config. The numbers are in the order of kScreenNames: width 640, height 400,
// availTop 0, availLeft 0, availWidth 640, availHeight 400, then both depths 32.
const TDOMNavigatorConfig kTDOMBrowserNavigatorConfig{{"Mozilla", "Talvex FullBrowser", "4.08"},
                                                      {640, 400, 0, 0, 640, 400, 32, 32}};

namespace {

// ---- The table ------------------------------------------------------------------------------
constexpr const char* kNames[TOVA_DOM0_ATTR_COUNT] = {
    "appCodeName", "appName",     "appVersion",  "availHeight", "availLeft",   "availTop",      "availWidth",
    "closed",      "colorDepth",  "crypto",      "current",     "defaultStatus", "description", "document",
    "enabledPlugin", "filename",  "frames",      "hash",        "height",      "history",       "host",
    "hostname",    "href",        "innerHeight", "innerWidth",  "language",    "length",        "location",
    "locationbar", "menubar",     "mimeTypes",   "name",        "navigator",   "next",          "onblur",
    "onfocus",     "onload",      "onunload",    "opener",      "outerHeight", "outerWidth",    "pageXOffset",
    "pageYOffset", "parent",      "pathname",    "personalbar", "pixelDepth",  "platform",      "plugins",
    "port",        "previous",    "protocol",    "screen",      "screenX",     "screenY",       "scrollbars",
    "search",      "self",        "status",      "statusbar",   "suffixes",    "toolbar",       "top",
    "type",        "userAgent",   "visible",     "width",       "window",
};
// Laid out at compile time. Entry i belongs to kNames[i], and MakeRecords depends on that order
// when it joins the entries with kRows.
constexpr auto kTokens = TTokenTable_LayOut<TOVA_DOM0_ATTR_BUCKETS, false, TToken>(kNames);

// Bit sets of the interfaces that carry an attribute. They are joined with | where several share a
// name, as `name` does for windows and plug-ins.
constexpr uint32_t kWin = TOVA_DOM0_MASK_WINDOW, kNav = TOVA_DOM0_MASK_NAVIGATOR, kLoc = TOVA_DOM0_MASK_LOCATION;
constexpr uint32_t kHis = TOVA_DOM0_MASK_HISTORY, kScr = DOM0_Mask(TOVA_DOM0_SCREEN), kBar = DOM0_Mask(TOVA_DOM0_BAR);
constexpr uint32_t kPlg = DOM0_Mask(TOVA_DOM0_PLUGIN), kMim = DOM0_Mask(TOVA_DOM0_MIMETYPE);
// The interfaces that have a `length`. Each needs a case in DOM0_ROAttr_unsignedlong; one added
// here without a case there ends in the no-attribute message.
constexpr uint32_t kLengths = kHis | DOM0_Mask(TOVA_DOM0_MIMETYPEARRAY) | DOM0_Mask(TOVA_DOM0_PLUGINARRAY) | kPlg |
                              DOM0_Mask(TOVA_DOM0_WINDOWCOLLECTION) | kWin;

constexpr uint32_t RW = 0x1;
constexpr uint32_t RO = TOVA_DOM_ATTRKIND_READONLY;
// Used for `name` alone, which can be written on a window but not on a plug-in, so the answer
// depends on the object and not on the record.
constexpr uint32_t MIX = TOVA_DOM_ATTRKIND_MIXED;
constexpr uint32_t STR = TOVA_DOM_ATTRKIND_STRING;
constexpr uint32_t NUM = TOVA_DOM_ATTRKIND_NUMBER;

// What the table adds to a name. Rows are matched to kNames by position alone, so a new attribute
// goes in at the same index in both arrays. The compiler does not check the names in the trailing
// comments, and a row left out at the end would be zeroed, with a null routine.
struct Row {
    uint32_t fKind;
    uint32_t fMask;
    TDOMAttrProc fRoutine;
};
// In the order of kNames.
constexpr Row kRows[TOVA_DOM0_ATTR_COUNT] = {
    {RO | STR, kNav, DOM0_ROAttr_DOMString_cfg},      // appCodeName
    {RO | STR, kNav, DOM0_ROAttr_DOMString_cfg},      // appName
    {RO | STR, kNav, DOM0_ROAttr_DOMString_cfg},      // appVersion
    {RO | NUM, kScr, DOM0_ROAttr_long_cfg},           // availHeight
    {RO | NUM, kScr, DOM0_ROAttr_long_cfg},           // availLeft
    {RO | NUM, kScr, DOM0_ROAttr_long_cfg},           // availTop
    {RO | NUM, kScr, DOM0_ROAttr_long_cfg},           // availWidth
    {RO, kWin, DOM0_ROAttr_boolean},                  // closed
    {RO | NUM, kScr, DOM0_ROAttr_long_cfg},           // colorDepth
    {RW, kWin, DOM0_RWAttr_SimpleObj},                // crypto
    {RO | STR, kHis, DOM0_ROAttr_DOMString_history},  // current
    {RW | STR, kWin, DOM0_RWAttr_DOMString},          // defaultStatus
    {RO | STR, kPlg | kMim, DOM0_ROAttr_DOMString},   // description
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // document
    {RO, kMim, DOM0_ROAttr_Plugin},                   // enabledPlugin
    {RO | STR, kPlg, DOM0_ROAttr_DOMString},          // filename
    {RO, kWin, DOM0_ROAttr_SimpleList},               // frames
    {RW | STR, kLoc, DOM0_RWAttr_DOMString_url},      // hash
    {RO | NUM, kScr, DOM0_ROAttr_long_cfg},           // height
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // history
    {RW | STR, kLoc, DOM0_RWAttr_DOMString_url},      // host
    {RW | STR, kLoc, DOM0_RWAttr_DOMString_url},      // hostname
    {RW | STR, kLoc, DOM0_RWAttr_DOMString_url},      // href
    {RW | NUM, kWin, DOM0_RWAttr_long},               // innerHeight
    {RW | NUM, kWin, DOM0_RWAttr_long},               // innerWidth
    {RO | STR, kNav, DOM0_ROAttr_DOMString_cfg},      // language
    {RO | NUM, kLengths, DOM0_ROAttr_unsignedlong},   // length
    {RW | STR | NUM, kWin, DOM0_RWAttr_SimpleObj},    // location
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // locationbar
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // menubar
    {RO, kNav, DOM0_ROAttr_SimpleList},               // mimeTypes
    {MIX | STR, kWin | kPlg, DOM0_MixAttr_DOMString}, // name
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // navigator
    {RO | STR, kHis, DOM0_ROAttr_DOMString_history},  // next
    {RW, kWin, DOM0_RWAttr_DOMFunction_script},       // onblur
    {RW, kWin, DOM0_RWAttr_DOMFunction_script},       // onfocus
    {RW, kWin, DOM0_RWAttr_DOMFunction_script},       // onload
    {RW, kWin, DOM0_RWAttr_DOMFunction_script},       // onunload
    {RW, kWin, DOM0_RWAttr_Window},                   // opener
    {RW | NUM, kWin, DOM0_RWAttr_long},               // outerHeight
    {RW | NUM, kWin, DOM0_RWAttr_long},               // outerWidth
    {RO | NUM, kWin, DOM0_ROAttr_long},               // pageXOffset
    {RO | NUM, kWin, DOM0_ROAttr_long},               // pageYOffset
    {RO, kWin, DOM0_ROAttr_Window},                   // parent
    {RW | STR, kLoc, DOM0_RWAttr_DOMString_url},      // pathname
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // personalbar
    {RO | NUM, kScr, DOM0_ROAttr_long_cfg},           // pixelDepth
    {RO | STR, kNav, DOM0_ROAttr_DOMString_cfg},      // platform
    {RO, kNav, DOM0_ROAttr_SimpleList},               // plugins
    {RW | STR, kLoc, DOM0_RWAttr_DOMString_url},      // port
    {RO | STR, kHis, DOM0_ROAttr_DOMString_history},  // previous
    {RW | STR, kLoc, DOM0_RWAttr_DOMString_url},      // protocol
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // screen
    {RW | NUM, kWin, DOM0_RWAttr_long},               // screenX
    {RW | NUM, kWin, DOM0_RWAttr_long},               // screenY
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // scrollbars
    {RW | STR, kLoc, DOM0_RWAttr_DOMString_url},      // search
    {RO, kWin, DOM0_ROAttr_Window},                   // self
    {RW | STR, kWin, DOM0_RWAttr_DOMString},          // status
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // statusbar
    {RO | STR, kMim, DOM0_ROAttr_DOMString},          // suffixes
    {RO, kWin, DOM0_ROAttr_SimpleObj},                // toolbar
    {RO, kWin, DOM0_ROAttr_Window},                   // top
    {RO | STR, kMim, DOM0_ROAttr_DOMString},          // type
    {RO | STR, kNav, DOM0_ROAttr_DOMString},          // userAgent
    {RO, kBar, DOM0_ROAttr_boolean},                  // visible
    {RO | NUM, kScr, DOM0_ROAttr_long_cfg},           // width
    {RO, kWin, DOM0_ROAttr_Window},                   // window
};

// Joins the two parallel arrays by index: record 7 takes the token for "closed" from kTokens and
// the kind, mask and DOM0_ROAttr_boolean from kRows[7].
constexpr std::array<TDOMAttrRecord, TOVA_DOM0_ATTR_COUNT> MakeRecords()
{
    std::array<TDOMAttrRecord, TOVA_DOM0_ATTR_COUNT> records{};
    for (int32_t i = 0; i < TOVA_DOM0_ATTR_COUNT; ++i)
        records[size_t(i)] = TDOMAttrRecord{kTokens.fEntries[i], kRows[i].fKind, {kRows[i].fMask, 0, 0},
                                            kRows[i].fRoutine};
    return records;
}
// The one set of records. Its addresses serve as the identity of an attribute in the routines
// below, so a copied record would match none of the comparisons.
constexpr std::array<TDOMAttrRecord, TOVA_DOM0_ATTR_COUNT> kRecords = MakeRecords();
// Looks up tokens inside the full records: the entry size is that of TDOMAttrRecord, so stepping
// by index lands on records, while the bucket heads come from kTokens, whose indexes are the same.
constexpr TTokenTable kTable{kRecords.data(), int16_t(sizeof(TDOMAttrRecord)), TOVA_DOM0_ATTR_BUCKETS, 0,
                             kTokens.fHeads};

// Finds a name's index by comparing characters by hand, as strcmp cannot be used in a constant
// expression. The TOVA_TOKEN_DOM0A macro uses the result as an index unchecked, so a name given to
// it has to be in kNames.
constexpr int32_t IdOf(const char* name)
{
    for (int32_t i = 0; i < TOVA_DOM0_ATTR_COUNT; ++i) {
        const char* a = kNames[i];
        const char* b = name;
        while (*a && *a == *b)
            ++a, ++b;
        // Equal here means that both texts ended together. For "host" against "hostname", a is at
        // its end while b is at 'n', so the search goes on.
        if (*a == *b)
            return i;
    }
    return -1;
}
// Turns a bare attribute name into the address of its record; the # makes the name a string for
// IdOf.
#define TOVA_TOKEN_DOM0A(n) (&kRecords[size_t(IdOf(#n))])
// The addresses the routines compare `info` with. DOM0_LookupAttr hands out pointers into the same
// array, so a plain pointer comparison is enough.
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_name = TOVA_TOKEN_DOM0A(name);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_userAgent = TOVA_TOKEN_DOM0A(userAgent);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_filename = TOVA_TOKEN_DOM0A(filename);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_description = TOVA_TOKEN_DOM0A(description);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_type = TOVA_TOKEN_DOM0A(type);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_frames = TOVA_TOKEN_DOM0A(frames);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_document = TOVA_TOKEN_DOM0A(document);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_history = TOVA_TOKEN_DOM0A(history);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_navigator = TOVA_TOKEN_DOM0A(navigator);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_screen = TOVA_TOKEN_DOM0A(screen);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_mimeTypes = TOVA_TOKEN_DOM0A(mimeTypes);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_plugins = TOVA_TOKEN_DOM0A(plugins);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_top = TOVA_TOKEN_DOM0A(top);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_parent = TOVA_TOKEN_DOM0A(parent);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_closed = TOVA_TOKEN_DOM0A(closed);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_status = TOVA_TOKEN_DOM0A(status);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_location = TOVA_TOKEN_DOM0A(location);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_innerWidth = TOVA_TOKEN_DOM0A(innerWidth);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_innerHeight = TOVA_TOKEN_DOM0A(innerHeight);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_onblur = TOVA_TOKEN_DOM0A(onblur);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_onfocus = TOVA_TOKEN_DOM0A(onfocus);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_onload = TOVA_TOKEN_DOM0A(onload);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_onunload = TOVA_TOKEN_DOM0A(onunload);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_language = TOVA_TOKEN_DOM0A(language);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_platform = TOVA_TOKEN_DOM0A(platform);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_appCodeName = TOVA_TOKEN_DOM0A(appCodeName);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_appName = TOVA_TOKEN_DOM0A(appName);
const TDOMAttrRecord* const TOVA_TOKEN_DOM0A_appVersion = TOVA_TOKEN_DOM0A(appVersion);
#undef TOVA_TOKEN_DOM0A

// The screen records in the order of the class's numbers.
constexpr const char* kScreenNames[TOVA_DOM0_CFG_NUMBERS] = {"width",     "height",      "availTop",   "availLeft",
                                                            "availWidth", "availHeight", "colorDepth", "pixelDepth"};

// ---- Helpers --------------------------------------------------------------------------------
TJSClass* Engine(TJSThread* state) { return state->fClass; }

// Ends an access to an attribute that is in the table but has no data behind it, or that a routine
// does not know. It leaves the value untouched, so callers have to go by the 0.
int32_t Unsupported(TDOMBind* bind, TJSObject object, const TDOMAttrRecord* info)
{
    TDOMBind_Message(bind, TOVA_DOM_MSG_NO_ATTRIBUTE, object, info->fToken.fName);
    return 0;
}

// The value becomes undefined with the memory error.
int32_t NoMemory(TJSThread* state, TDOMValue* value)
{
    if (value)
        TJSValue_SetUndefined(value);
    TJSThread_SetMemoryError(state);
    return 0;
}

// Sets a string value and is the common end of the text getters. A negative length means the text
// is zero-terminated and gets measured; callers reading a fixed string pass its length.
int32_t Text(TDOMBind* bind, TJSThread* state, TDOMValue* value, const char* text, int32_t length = -1)
{
    // Null, empty and zero-length text all become the bind's shared empty string. That takes
    // another reference and no new string, so a missing text reads as "" and cannot fail for lack
    // of memory.
    if (!text || !*text || length == 0) {
        TJSValue_SetString(value, TJSString_Retain(bind->fEmpty), 0);
        return 1;
    }
    if (length < 0)
        length = int32_t(std::strlen(text));
    const TJSString s = TJSString_New(text, length);
    if (!s)
        return NoMemory(state, value);
    TJSValue_SetString(value, s, length);
    return 1;
}

TDOMPane* PaneOf(TJSThread* state, TJSObject object) { return TDOMObj_GetPane(Engine(state), object); }
// Passes null through, as WindowOf does, so a caller can chain the two from an object without a
// pane and test just the final result.
TDOMPaneBrowser* BrowserOf(const TDOMPane* pane) { return pane ? pane->fBrowser : nullptr; }
TDOMBrowserWindow* WindowOf(const TDOMPane* pane)
{
    const TDOMPaneBrowser* browser = BrowserOf(pane);
    return browser ? browser->fWindow : nullptr;
}

// May be null, in which case the readers fall back to built-in values. The bind itself must have a
// class.
const TDOMClassSettings* SettingsOf(const TDOMBind* bind) { return bind->fClass->fSettings; }

// Turns the object handle into the 1 or 0 that the routines return.
int32_t SetWindow(TDOMBind* bind, TJSThread* state, TDOMValue* value, TDOMPane* pane)
{
    return TDOMBind_GetWindowObj(bind, state, 0, value, pane, tova_false) != 0;
}

// Answers with the very object that was asked, so that for example `window` and `self` compare
// equal to it and nothing is created.
int32_t SetSelf(TJSThread* state, TDOMValue* value, TJSObject object)
{
    TJSValue_SetObject(value, Engine(state), object);
    return 1;
}

// The index an indexed object (a plug-in or a MIME type) stands for, -1 for another object.
int32_t IndexOf(TJSThread* state, TJSObject object)
{
    // The index was stored as the second key of the object's bind entry. Other kinds of entry use
    // their keys differently, hence the test of the type.
    const TDOMEntry* entry = TDOMObj_GetBindPix(Engine(state), object);
    return entry && entry->fType == TOVA_DOM_BIND_TYPE_INDEXED_OBJECT ? int32_t(entry->fKey2) : -1;
}

TPluginHostList* PluginsOf(const TDOMBind* bind) { return bind->fClass->fPluginList; }

// The number of elements of one kind in the window's document, counted
// through the same list `getElementsByTagName` makes.
int32_t CountElements(TDOMBind* bind, TJSThread* state, TJSObject document, const char* kind)
{
    // Returns -1 when the list cannot be made, which keeps a failure apart from a document with no
    // such element.
    TDOMValue list;
    // The kind travels as a pointer packed into an integer key. The callers pass kFrameKind and
    // kIFrameKind, which have static storage, so the pointer stays valid and is the same at each
    // call.
    const TJSObject object = TDOMBind_NewSimpleList(bind, state, document,
                                                    TDOMUtil_ListToken(TOVA_DOM_LIST_GETELEMENTSBYTAGNAME),
                                                    reinterpret_cast<intptr_t>(kind), 0, TOVA_DOM1_NODELIST, &list);
    if (!object)
        return -1;
    int32_t count = 0;
    TDOMUtil_ListSearch(bind, state, object, TOVA_DOM_SEARCH_MODE_LENGTH, &count, nullptr, 0, 0);
    return count;
}

// Event numbers that DOM0_EventOfAttr gives for onfocus and onblur and that go on to
// TDOMEvent_HandlerAttr.
constexpr int32_t kEventFocus = 17;
constexpr int32_t kEventBlur = 18;

constexpr const char* kFrameKind = "frame";
constexpr const char* kIFrameKind = "iframe";

}  // namespace

// Converts a value to a zero-terminated copy that the caller owns and frees with
// tova_std_memory_free. Null comes back with the memory error already set, so callers need not set
// it again.
char* TDOMUtil_TextCopy(TJSThread* state, const TDOMValue* value)
{
    const TJSString s = TJSValue_ToString(value);
    if (!s) {
        TJSThread_SetMemoryError(state);
        return nullptr;
    }
    const int32_t n = TJSList_Length(s);
    // One byte more than the length for the terminator: "abc" takes 4. A zero byte inside the text
    // is copied as well, but readers that measure with strlen stop there.
    auto* copy = static_cast<char*>(tova_std_memory_alloc(n + 1));
    if (copy) {
        // The locked pointer is used just for this copy and given back at once.
        std::memcpy(copy, TJSList_Lock(s), size_t(n));
        TJSString_Unlock(s);
        copy[n] = 0;
    } else {
        TJSThread_SetMemoryError(state);
    }
    // Drops the reference that the conversion gave, whether or not the copy could be made.
    TJSString_Release(s, -1);
    return copy;
}

// Writes one trace line for an access. The routines call it before anything else, so accesses that
// fail are traced too. Without a bind, a class or tracing switched on it does nothing.
void TDOMAttr_TraceFamily(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                          const char* routine)
{
    TDOMBindClass* klass = bind ? bind->fClass : nullptr;
    if (!klass || !klass->fTrace)
        return;
    const TDOMIfInfo* type = TDOMBind_GetIFInfo(TDOMObj_GetInterface(state->fClass, object));
    // Longer lines are cut by snprintf and still end in a zero. An object whose interface is not
    // known gives, for example, "?.closed, DOMBind::attribute DOM0_ROAttr_boolean".
    char line[160];
    std::snprintf(line, sizeof line, "%s.%s, DOMBind::attribute %s", type ? type->fClassName : "?",
                  info->fToken.fName, routine);
    TDOMBind_Trace(klass, line);
}

// Looks up by name, or by number when the name is null; with a name the number is ignored. The
// number is the index in kNames, so 7 gives `closed`.
const TDOMAttrRecord* DOM0_LookupAttr(const char* name, int32_t length, int32_t id)
{
    if (!name)
        return id >= 0 && id < TOVA_DOM0_ATTR_COUNT ? &kRecords[size_t(id)] : nullptr;
    // The table's entries are whole records, so the token found is the start of one and can be
    // cast back. This holds as long as the token stays the first member of TDOMAttrRecord.
    return reinterpret_cast<const TDOMAttrRecord*>(TToken_LookupSS(&kTable, name, length));
}

// Maps the four handler attributes to their event numbers, and any other record, null included, to
// -1.
int32_t DOM0_EventOfAttr(const TDOMAttrRecord* record)
{
    if (record == TOVA_TOKEN_DOM0A_onblur)
        return kEventBlur;
    if (record == TOVA_TOKEN_DOM0A_onfocus)
        return kEventFocus;
    if (record == TOVA_TOKEN_DOM0A_onload)
        return TOVA_DOM_EVENT_LOAD;
    if (record == TOVA_TOKEN_DOM0A_onunload)
        return TOVA_DOM_EVENT_UNLOAD;
    return -1;
}

// ---- Family routines ----------------------------------------------------------------------------
int32_t DOM0_MixAttr_DOMString(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                               TDOMValue* value, int32_t mode)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_MixAttr_DOMString");
    // Both a plug-in and a window have a `name` and share this record, so the object's interface
    // decides which one is meant.
    const bool plugin = TDOMObj_GetInterface(Engine(state), object) == TOVA_DOM0_PLUGIN;
    // A question about access, not an access: the value is neither read nor set.
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return !plugin;
    // Writing a plug-in's name reports success and changes nothing; reading goes on to the routine
    // that knows the plug-in list.
    if (plugin)
        return mode == TOVA_DOM_ATTR_GET ? DOM0_ROAttr_DOMString(bind, state, object, info, value, mode) : 1;
    TDOMPane* pane = PaneOf(state, object);
    TDOMPaneBrowser* browser = BrowserOf(pane);
    if (mode == TOVA_DOM_ATTR_GET) {
        // A window that was never named, or that has no browser, reads as "".
        if (!browser || !browser->fWindowName)
            return Text(bind, state, value, nullptr);
        // The characters follow a header in the handle's memory. The handle stays locked while
        // Text reads them, and the length is passed along instead of being measured.
        const char* text = static_cast<const char*>(tova_std_handle_lock(browser->fWindowName)) +
                           TOVA_FIXED_STRING_HEADER;
        const int32_t ok = Text(bind, state, value, text, TFixedString_Length(browser->fWindowName));
        tova_std_handle_unlock(browser->fWindowName);
        return ok;
    }
    // A write to a pane with a fixed name is dropped without an error, so the script goes on. A
    // browser that is not null also proves that the pane is not null, which makes the flag test
    // valid.
    if (!browser || (pane->fFlags & TOVA_DOM_PANE_FIXED_NAME))
        return 1;
    char* text = TDOMUtil_TextCopy(state, value);
    // A failed text copy and a failed fixed string both leave the name nil and meet in the single
    // test below.
    const TFixedString name = text ? FixedString_NewCS(text) : tova_handle_nil;
    if (text)
        tova_std_memory_free(text);
    if (!name) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    // The old name is let go after the new one exists, so running out of memory leaves the
    // window's name as it was. It is counted, hence a reference is dropped and the handle is not
    // freed directly.
    if (browser->fWindowName)
        TFixedString_ChangeRefCount(browser->fWindowName, -1);
    browser->fWindowName = name;
    return 1;
}

// Reads text from one of three sources: the user agent from the class settings, or a field of a
// plug-in or of a MIME type found by the object's index. The user agent comes first because a
// navigator object has no index. A source that is missing reads as "".
int32_t DOM0_ROAttr_DOMString(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                              TDOMValue* value, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_DOMString");
    if (info == TOVA_TOKEN_DOM0A_userAgent) {
        const TDOMClassSettings* settings = SettingsOf(bind);
        if (!settings || !settings->fUserAgent)
            return Text(bind, state, value, nullptr);
        const char* text = static_cast<const char*>(tova_std_handle_lock(settings->fUserAgent)) +
                           TOVA_FIXED_STRING_HEADER;
        const int32_t ok = Text(bind, state, value, text, TFixedString_Length(settings->fUserAgent));
        tova_std_handle_unlock(settings->fUserAgent);
        return ok;
    }
    const int32_t index = IndexOf(state, object);
    // `description` exists on plug-ins and MIME types with one record, so the interface has to
    // choose the list before the record chooses the field.
    if (TDOMObj_GetInterface(Engine(state), object) == TOVA_DOM0_PLUGIN) {
        const TPluginHostPlugin* plugin = TPluginHost_PluginAt(PluginsOf(bind), index);
        // The last arm takes `description`, the one text attribute of a plug-in left after the
        // file name and the name.
        const char* text = !plugin                              ? nullptr
                           : info == TOVA_TOKEN_DOM0A_filename ? plugin->fFileName
                           : info == TOVA_TOKEN_DOM0A_name     ? plugin->fName
                                                               : plugin->fDescription;
        return Text(bind, state, value, text);
    }
    const TPluginHostMimeType* mime = TPluginHost_MimeTypeAt(PluginsOf(bind), index, nullptr);
    // Here the last arm is `suffixes`; type and description are the other two texts a MIME type
    // has.
    const char* text = !mime                                   ? nullptr
                       : info == TOVA_TOKEN_DOM0A_type        ? mime->fType
                       : info == TOVA_TOKEN_DOM0A_description ? mime->fDescription
                                                              : mime->fSuffixes;
    return Text(bind, state, value, text);
}

// Serves the navigator texts that are part of the configuration. Language and platform sit in
// their own fields of the settings and have their own fallbacks, the same texts that
// TDOMClassSettings_Initialize starts with.
int32_t DOM0_ROAttr_DOMString_cfg(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                                  TDOMValue* value, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_DOMString_cfg");
    const TDOMClassSettings* settings = SettingsOf(bind);
    if (info == TOVA_TOKEN_DOM0A_language)
        return Text(bind, state, value, settings ? settings->fLanguage : "ja-JP");
    if (info == TOVA_TOKEN_DOM0A_platform)
        return Text(bind, state, value, settings ? settings->fPlatform : "BREK");
    const TDOMNavigatorConfig& config = settings ? settings->fConfig : kTDOMBrowserNavigatorConfig;
    const int32_t which = info == TOVA_TOKEN_DOM0A_appCodeName  ? TOVA_DOM0_CFG_APPCODENAME
                          : info == TOVA_TOKEN_DOM0A_appName    ? TOVA_DOM0_CFG_APPNAME
                          : info == TOVA_TOKEN_DOM0A_appVersion ? TOVA_DOM0_CFG_APPVERSION
                                                                : -1;
    // A record this routine does not know leaves -1, which must not reach the array of texts.
    return which < 0 ? Unsupported(bind, object, info) : Text(bind, state, value, config.fText[which]);
}

int32_t DOM0_ROAttr_DOMString_history(TDOMBind* bind, TJSThread* state, TJSObject object,
                                      const TDOMAttrRecord* info, TDOMValue*, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_DOMString_history");
    // `current`, `next` and `previous` are known names, but reading one gives the no-attribute
    // message and leaves the value alone.
    return Unsupported(bind, object, info);
}

// Finds the plug-in that handles a MIME type and answers with its object, or with null when no
// plug-in does.
int32_t DOM0_ROAttr_Plugin(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                           TDOMValue* value, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_Plugin");
    const int32_t plugin = TPluginHost_PluginOfMimeType(PluginsOf(bind), IndexOf(state, object));
    if (plugin < 0) {
        TJSValue_SetNull(value);
        return 1;
    }
    // The entry of the navigator's plug-in array, so that it is the object the array's index gives.
    TJSClass* engine = Engine(state);
    const TDOMEntry* mime = TDOMObj_GetBindPix(engine, object);
    // Climbs two owners: from the MIME type to the array it was taken from, and from that array to
    // the navigator.
    const TJSObject array = mime ? TJSObject(mime->fOwner) : 0;
    const TDOMEntry* list = array && TDOMObj_GetInterface(engine, array) == TOVA_DOM0_MIMETYPEARRAY
                                ? TDOMObj_GetBindPix(engine, array)
                                : nullptr;
    // When the owner is not a MIME-type array, the climb has nowhere to go and the plug-in object
    // is made under the MIME type itself.
    TJSObject parent = object;
    if (list && list->fType == TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT) {
        TDOMValue plugins;
        // The token, the flag 1 and the type are the same as DOM0_ROAttr_SimpleList uses for
        // `navigator.plugins`; they have to stay alike for both ways to mean the same array.
        parent = TDOMBind_NewSimpleObj(bind, state, TJSObject(list->fOwner), &TOVA_TOKEN_DOM0A_plugins->fToken, 1,
                                       TOVA_DOM0_PLUGINARRAY, &plugins);
        if (!parent) {
            // The failed call was given `plugins` to fill, so the caller's value has to be cleared
            // here.
            TJSValue_SetUndefined(value);
            return 0;
        }
    }
    return TDOMBind_NewIndexedObj(bind, state, parent, plugin, tova_true, TOVA_DOM0_PLUGIN, value) != 0;
}

int32_t DOM0_ROAttr_SimpleList(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                               TDOMValue* value, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_SimpleList");
    // A window is its own list of frames, so `frames.length` is answered by the window's own
    // `length`.
    if (info == TOVA_TOKEN_DOM0A_frames)
        return SetSelf(state, value, object);
    const int32_t type = info == TOVA_TOKEN_DOM0A_mimeTypes ? TOVA_DOM0_MIMETYPEARRAY : TOVA_DOM0_PLUGINARRAY;
    return TDOMBind_NewSimpleObj(bind, state, object, &info->fToken, 1, type, value) != 0;
}

int32_t DOM0_ROAttr_SimpleObj(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                              TDOMValue* value, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_SimpleObj");
    if (info == TOVA_TOKEN_DOM0A_document) {
        TDOMPane* pane = PaneOf(state, object);
        // No document yet. While a request is under way the script is asked to break off and the
        // read returns 0 with no value set; otherwise the document reads as null. An object
        // without a pane takes the null way, as its browser is null too.
        if (!pane || !pane->fOutline) {
            const TDOMPaneBrowser* browser = BrowserOf(pane);
            if (browser && browser->fRequestUnderWay) {
                TJSThread_RequestBreak(state);
                return 0;
            }
            TJSValue_SetNull(value);
            return 1;
        }
        // Flag 0, as every other way to the root item makes it: one object per document.
        return TDOMBind_NewNodeObj(bind, state, TDOMObj_GetWindowPix(Engine(state), object),
                                   pane->fOutline->fTree.fRootPix, 0, TOVA_DOM1_HTMLDOCUMENT, value) != 0;
    }
    // The remaining records are the six bars: locationbar, menubar, personalbar, scrollbars,
    // statusbar and toolbar. They share one type and are told apart by the token passed below.
    const int32_t type = info == TOVA_TOKEN_DOM0A_history     ? TOVA_DOM0_HISTORY
                         : info == TOVA_TOKEN_DOM0A_navigator ? TOVA_DOM0_NAVIGATOR
                         : info == TOVA_TOKEN_DOM0A_screen    ? TOVA_DOM0_SCREEN
                                                              : TOVA_DOM0_BAR;
    return TDOMBind_NewSimpleObj(bind, state, object, &info->fToken, 0, type, value) != 0;
}

// Serves `top`, `parent`, `self` and `window`. Where the answer is the object's own pane, the
// object itself is returned, so a script comparing the two finds them equal.
int32_t DOM0_ROAttr_Window(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                           TDOMValue* value, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_Window");
    TDOMPane* pane = PaneOf(state, object);
    if (info == TOVA_TOKEN_DOM0A_top) {
        const TDOMBrowserWindow* window = WindowOf(pane);
        return window && window->fRootPane && window->fRootPane != pane
                   ? SetWindow(bind, state, value, window->fRootPane)
                   : SetSelf(state, value, object);
    }
    if (info == TOVA_TOKEN_DOM0A_parent) {
        // The nearest frameset above, else the outermost pane; a root pane is its own parent.
        TDOMPane* up = pane;
        // Climbs one pane at a time. From a pane inside a plain pane inside a frameset it passes
        // the plain one and stops at the frameset; with no frameset above, it stops at the pane
        // that has no parent.
        for (const TDOMPaneBrowser* b = BrowserOf(up); b && b->fParent; b = BrowserOf(up)) {
            up = b->fParent;
            if (up->fFlags & TOVA_DOM_PANE_FRAMESET)
                break;
        }
        return up != pane ? SetWindow(bind, state, value, up) : SetSelf(state, value, object);
    }
    // `self` and `window` both end here.
    return SetSelf(state, value, object);
}

int32_t DOM0_ROAttr_boolean(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                            TDOMValue* value, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_boolean");
    // `visible` shares this routine with `closed` but is answered with the no-attribute message.
    if (info != TOVA_TOKEN_DOM0A_closed)
        return Unsupported(bind, object, info);
    const TDOMWindowRecord* window = TDOMObj_GetWindowPix(Engine(state), object);
    // A window counts as closed when its object no longer has a window record, or when that record
    // names a replacement.
    TJSValue_SetBool(value, !window || window->fReplacement != 0);
    return 1;
}

int32_t DOM0_ROAttr_long(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info, TDOMValue*,
                         int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_long");
    // `pageXOffset` and `pageYOffset` are the records that come here, and no number is given for
    // either.
    return Unsupported(bind, object, info);
}

int32_t DOM0_ROAttr_long_cfg(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                             TDOMValue* value, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_long_cfg");
    const TDOMClassSettings* settings = SettingsOf(bind);
    const TDOMNavigatorConfig& config = settings ? settings->fConfig : kTDOMBrowserNavigatorConfig;
    // The position in kScreenNames is the index into the numbers: `colorDepth` matches at 6, and
    // fNumber[6] is 32 in the built-in configuration. Reordering one without the other would mix
    // up the values.
    for (int32_t i = 0; i < TOVA_DOM0_CFG_NUMBERS; ++i) {
        if (std::strcmp(info->fToken.fName, kScreenNames[i]) == 0) {
            TJSValue_SetInt(value, config.fNumber[i]);
            return 1;
        }
    }
    return Unsupported(bind, object, info);
}

// Gives `length`, whose meaning depends on the interface: entries of the history, items of the
// navigator's arrays, MIME types of a plug-in, or frames of a window.
int32_t DOM0_ROAttr_unsignedlong(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                                 TDOMValue* value, int32_t)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_ROAttr_unsignedlong");
    TDOMPane* pane = PaneOf(state, object);
    int32_t count = 0;
    switch (TDOMObj_GetInterface(Engine(state), object)) {
    case TOVA_DOM0_HISTORY: {
        const TDOMBrowserWindow* window = WindowOf(pane);
        const TDOMBrowserHistory* history = window ? window->fHistory : nullptr;
        // The history gives no total, so it is probed outwards until a step fails: -1, -2 and so
        // on, then 0, 1 and so on. With two entries behind and one ahead the loops count 2 and 2,
        // which makes 4. Offset 0 belongs to the second loop alone, so it is not counted twice.
        for (int32_t back = -1; TDOMBrowserHistory_PeekRelative(history, back, nullptr); --back)
            ++count;
        for (int32_t ahead = 0; TDOMBrowserHistory_PeekRelative(history, ahead, nullptr); ++ahead)
            ++count;
        break;
    }
    case TOVA_DOM0_MIMETYPEARRAY: count = TPluginHost_MimeTypeCount(PluginsOf(bind)); break;
    case TOVA_DOM0_PLUGINARRAY: count = TPluginHost_PluginCount(PluginsOf(bind)); break;
    case TOVA_DOM0_PLUGIN: count = TPluginHost_MimeTypeCountOf(PluginsOf(bind), IndexOf(state, object)); break;
    case TOVA_DOM0_WINDOWCOLLECTION:
    case TOVA_DOM0_WINDOW: {
        // Without a document there are no frames, and the count stays 0.
        if (!pane || !pane->fOutline)
            break;
        TDOMValue document;
        // A list that cannot be made counts 0 (the memory error stays on the state).
        if (!TDOMBind_NewNodeObj(bind, state, TDOMObj_GetWindowPix(Engine(state), object),
                                 pane->fOutline->fTree.fRootPix, 0, TOVA_DOM1_HTMLDOCUMENT, &document))
            break;
        // The new value holds the document object in its first word; both searches start from it.
        const TJSObject root = TJSObject(document.fWord1);
        const int32_t frames = CountElements(bind, state, root, kFrameKind);
        // The second search is skipped once the first has failed. A failure in either leaves 0 and
        // not a partial sum: 2 frames and 1 iframe give 3, but 2 frames and a failed iframe search
        // give 0.
        const int32_t iframes = frames < 0 ? -1 : CountElements(bind, state, root, kIFrameKind);
        if (iframes >= 0)
            count = frames + iframes;
        break;
    }
    default: return Unsupported(bind, object, info);
    }
    TJSValue_SetInt(value, count);
    return 1;
}

// Serves `status` and `defaultStatus`. The texts belong to the browser window, so the panes within
// one window read and write the same ones.
int32_t DOM0_RWAttr_DOMString(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                              TDOMValue* value, int32_t mode)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_RWAttr_DOMString");
    TDOMBrowserWindow* window = WindowOf(PaneOf(state, object));
    // Points at the slot and not at the text, so that reading and replacing share the choice. A
    // null slot means there is no browser window: reading then gives "" and writing does nothing
    // but succeeds.
    char** text = !window                            ? nullptr
                  : info == TOVA_TOKEN_DOM0A_status ? &window->fStatus
                                                    : &window->fDefaultStatus;
    if (mode == TOVA_DOM_ATTR_GET)
        return Text(bind, state, value, text ? *text : nullptr);
    if (!text)
        return 1;
    char* copy = TDOMUtil_TextCopy(state, value);
    if (!copy)
        return 0;
    // The old text is freed after the copy succeeded, so a failed write keeps it. The slot owns
    // its text, and the next write frees this copy.
    if (*text)
        tova_std_memory_free(*text);
    *text = copy;
    return 1;
}

// Reads one part of the location, or writes it by building a whole new address and loading that
// into the pane.
int32_t DOM0_RWAttr_DOMString_url(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                                  TDOMValue* value, int32_t mode)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_RWAttr_DOMString_url");
    TDOMPane* pane = PaneOf(state, object);
    // A pane with a hidden address is read as if it had none, fragment included.
    const bool hidden = !pane || (pane->fFlags & TOVA_DOM_PANE_HIDDEN_URL);
    const char* url = hidden ? nullptr : pane->fURL;
    const char* fragment = hidden ? nullptr : pane->fFragment;
    if (mode == TOVA_DOM_ATTR_GET)
        return TDOMUtil_LocationPart(state, info->fToken.fName, url, fragment, nullptr, value, tova_true);
    TDOMPane* self = bind->fSelfPane;
    // The part being written needs an address to go into. If the target pane shows none, that of
    // the pane the bind belongs to is taken, unless it is hidden as well.
    if (!url && self && !(self->fFlags & TOVA_DOM_PANE_HIDDEN_URL)) {
        url = self->fURL;
        fragment = self->fFragment;
    }
    // With no address to build on, the write fails without a message.
    if (!url)
        return 0;
    TDOMValue made;
    // Passing the value, with false as the last argument, makes the same helper build the changed
    // address where the read above extracts a part.
    if (!TDOMUtil_LocationPart(state, info->fToken.fName, url, fragment, value, &made, tova_false))
        return 0;
    const TJSString text = TJSString(made.fWord1);
    // The text stays locked for the whole call. The pane of the bind goes along with its own
    // address, which may differ from the one used as the base.
    const int32_t loaded = TDOMBind_LoadURL(state, object, pane, self, self ? self->fURL : nullptr, 0,
                                            TJSList_Lock(text), TJSList_Length(text));
    TJSString_Unlock(text);
    // The built string belongs to this routine and is released whether or not loading began.
    TJSValue_Release(&made);
    return loaded;
}

int32_t DOM0_RWAttr_SimpleObj(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                              TDOMValue* value, int32_t mode)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_RWAttr_SimpleObj");
    // `crypto` has a row in the table but stops here with the message.
    if (info != TOVA_TOKEN_DOM0A_location)
        return Unsupported(bind, object, info);
    if (mode == TOVA_DOM_ATTR_GET)
        return TDOMBind_NewSimpleObj(bind, state, object, &info->fToken, 0, TOVA_DOM0_LOCATION, value) != 0;
    // Writing to `location` sends the pane elsewhere; the location object itself is not replaced.
    return TDOMUtil_NavigatePane(state, object, PaneOf(state, object), value);
}

int32_t DOM0_RWAttr_Window(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                           TDOMValue* value, int32_t mode)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_RWAttr_Window");
    // `opener` is listed as writable, yet just reading is served; a write ends in the no-attribute
    // message.
    if (mode != TOVA_DOM_ATTR_GET)
        return Unsupported(bind, object, info);
    const TDOMPaneBrowser* browser = BrowserOf(PaneOf(state, object));
    if (!browser || !browser->fOpener) {
        TJSValue_SetNull(value);
        return 1;
    }
    return SetWindow(bind, state, value, browser->fOpener);
}

int32_t DOM0_RWAttr_long(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                         TDOMValue* value, int32_t mode)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM0_RWAttr_long");
    const bool width = info == TOVA_TOKEN_DOM0A_innerWidth;
    // Just reads of `innerWidth` and `innerHeight` pass. The outer sizes, the screen position and
    // all writes get the message.
    if (mode != TOVA_DOM_ATTR_GET || (!width && info != TOVA_TOKEN_DOM0A_innerHeight))
        return Unsupported(bind, object, info);
    const TDOMPaneBrowser* browser = BrowserOf(PaneOf(state, object));
    // Without a browser both sizes are 0.
    TJSValue_SetInt(value, !browser ? 0 : width ? browser->fVisibleWidth : browser->fVisibleHeight);
    return 1;
}

int32_t DOM0_RWAttr_DOMFunction_script(TDOMBind* bind, TJSThread* state, TJSObject object,
                                       const TDOMAttrRecord* info, TDOMValue* value, int32_t mode)
{
    TDOMBind_Trace(bind ? bind->fClass : nullptr, "DOMBind::attribute DOM0_RWAttr_DOMFunction_script");
    // Handlers can always be assigned, and this is answered before the event code is involved.
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    // Reading and writing share one call; the last argument is true for a read. The interface goes
    // along with the event number because the same handler names may be asked for on different
    // kinds of object.
    return TDOMEvent_HandlerAttr(bind, state, object, TDOMObj_GetInterface(Engine(state), object),
                                 DOM0_EventOfAttr(info), value, mode == TOVA_DOM_ATTR_GET);
}

}  // namespace tova2

namespace tova2 {

// Replaces a text the settings own; null is stored as "". The slot must hold null or memory from
// tova_std_memory_alloc. The copy is finished before the old text is freed, so a failure changes
// nothing, and `text` may even be the slot's present text.
tova_bool TDOMClassSettings_SetText(char** slot, const char* text)
{
    const int32_t n = int32_t(std::strlen(text ? text : ""));
    auto* copy = static_cast<char*>(tova_std_memory_alloc(n + 1));
    if (!copy)
        return tova_false;
    // The count includes the terminator, so a null text copies one byte, the zero of "".
    std::memcpy(copy, text ? text : "", size_t(n) + 1);
    if (*slot)
        tova_std_memory_free(*slot);
    *slot = copy;
    return tova_true;
}

// Stores the agent as a counted fixed string and gives up the reference to the earlier one. If the
// new string cannot be made, the earlier agent stays.
tova_bool TDOMClassSettings_SetUserAgent(TDOMClassSettings* settings, const char* text)
{
    const TFixedString agent = FixedString_NewCS(text ? text : "");
    if (!agent)
        return tova_false;
    if (settings->fUserAgent)
        TFixedString_ChangeRefCount(settings->fUserAgent, -1);
    settings->fUserAgent = agent;
    return tova_true;
}

// Fills settings from a configuration, or from the built-in one when given null. It overwrites all
// fields without freeing them, so settings already in use have to go through
// TDOMClassSettings_Finalize first. The user agent stays nil and reads as "" until
// TDOMClassSettings_SetUserAgent is called.
tova_bool TDOMClassSettings_Initialize(TDOMClassSettings* settings, const TDOMNavigatorConfig* config)
{
    *settings = TDOMClassSettings{};
    settings->fConfig = config ? *config : kTDOMBrowserNavigatorConfig;
    settings->fNextTimerId = 1;
    bool ok = TDOMClassSettings_SetText(&settings->fLanguage, "ja-JP") &&
              TDOMClassSettings_SetText(&settings->fPlatform, "BREK");
    for (int32_t i = 0; ok && i < TOVA_DOM0_CFG_TEXTS; ++i) {
        // The configuration was copied with the caller's text pointers. Each text is duplicated
        // and the pointer turned to the duplicate, so the caller's texts need not outlive this
        // call.
        ok = TDOMClassSettings_SetText(&settings->fConfigText[i], settings->fConfig.fText[i]);
        settings->fConfig.fText[i] = settings->fConfigText[i];
    }
    // Clears half-built settings. This works at any point of failure because the slots began as
    // null and hold either null or an owned text.
    if (!ok)
        TDOMClassSettings_Finalize(settings);
    return ok;
}

// Frees the owned texts and drops the user agent. The fields are cleared as they go, so a second
// call finds nothing left to free.
void TDOMClassSettings_Finalize(TDOMClassSettings* settings)
{
    // The three configuration slots are listed by hand, so a change of TOVA_DOM0_CFG_TEXTS has to
    // be matched here.
    for (char** text : {&settings->fLanguage, &settings->fPlatform, &settings->fConfigText[0],
                        &settings->fConfigText[1], &settings->fConfigText[2]}) {
        if (*text)
            tova_std_memory_free(*text);
        *text = nullptr;
    }
    // These pointed at the texts just freed and own nothing themselves, so they are cleared and
    // not freed.
    for (const char*& text : settings->fConfig.fText)
        text = nullptr;
    if (settings->fUserAgent)
        TFixedString_ChangeRefCount(settings->fUserAgent, -1);
    settings->fUserAgent = tova_handle_nil;
}

}  // namespace tova2
