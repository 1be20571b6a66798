// DOM bindings: the level-0 attribute families of the window, its
// navigator, screen and tool-bar objects and the plug-in lists.
#include "tova/libwww/dom/tova_dom0_module.h"

#include <cstring>
#include <iterator>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_object.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_listener.h"
#include "tova/libwww/dom/tova_dom_location.h"
#include "tova/libwww/dom/tova_dom_redirect.h"
#include "tova/libwww/dom/tova_dom_short_tables.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/nsplugin/tova_nsplugin_registry.h"

namespace {

// Goes from the thread to its engine class and from there to the binding class, which carries the
// flags, the plug-in registry and the on-line hook that the families below consult.
TDOMBindClass* ClassOf(TJSThread* thr) { return TDOMBindClass_OfEngine(thr->fClass); }

// Counts the terminating zero too, so the longest text that can be handed on is 1023 characters.
constexpr int32_t kNavigatorTextSize = 1024;

// The host's navigator text of the slot, cut to the buffer: its length, -1
// when the host gives none.
int32_t NavigatorText(TJSThread* thr, int32_t slot, char (&text)[kNavigatorTextSize])
{
    // A thread without a binding class is treated like a host that gives no text: both yield -1,
    // which callers must test before using the buffer.
    const TDOMBindClass* klass = ClassOf(thr);
    const int32_t length = klass ? TDOMBindClass_NavigatorValue(klass, slot, text, sizeof text) : -1;
    // The host may report the full length of a text that did not fit. A reported 1500 becomes
    // 1023, so callers never read past the buffer, while -1 passes through unchanged.
    return length > kNavigatorTextSize - 1 ? kNavigatorTextSize - 1 : length;
}

// One family function serves several attributes and tells them apart by this exact, case-sensitive
// comparison with the record's name.
bool Is(const TDOMAttrRecord* record, const char* name) { return std::strcmp(record->fName, name) == 0; }

// The window object of the pane as the running script sees it.
int32_t WindowOfPane(TJSThread* thr, TDOMBind* bind, TBrowserPane* pane, TJSValue* v)
{
    // The running script's own binding comes first, and the binding passed in is used only when
    // the thread has none.
    TDOMBind* self = TDOMBind_OfThread(thr);
    return TDOMBind_WindowObjectOfPane(self ? self : bind, thr, pane, v);
}

// The parent a frame's scripts see is the frame's parent frame.
TBrowserPane* ParentPane(TBrowserPane* pane) { return TBrowserPane_ParentFrame(pane); }

// Lengths and positions a script reads as the page laid them out, before
// the pane's magnification.
int32_t Unscaled(const TBrowserPane* pane, int32_t length)
{
    // Only a pane with the lowest magnification flag set has its lengths converted; for others the
    // value is returned as it stands.
    return (TBrowserPane_MagFlags(pane) & 0x1) ? TBrowserPane_UnscaleByMag(pane, length) : length;
}

int32_t Text(TJSThread* thr, TJSValue* v, TFixedString text)
{
    // The view has to stay alive until the result is set, since the pointer and the length both
    // come from it. A nil text is answered as an empty string.
    const TFixedStringNilText view(text);
    return DOM_SetStringResult(thr, v, view.Text() ? view.Text() : "", view.Length());
}

// The value's text; false with the thread's error (what the conversion
// raised, or memory).
bool ValueText(TJSThread* thr, const TJSValue* v, std::string* out)
{
    // A failed conversion returns before anything is locked or held, and leaves the caller's
    // string untouched.
    TJSValue text;
    if (!TJSBuiltin_ToStringValue(thr, v, &text))
        return false;
    const TJSString s = TJSString(text.fWord1);
    // The copy is made by length, not up to a zero, so text with embedded zeros survives. It has
    // to happen between lock and unlock, and before the converted value is released.
    out->assign(TJSList_Lock(s), size_t(text.fWords.fWord2));
    TJSString_Unlock(s);
    TJSValue_Release(&text);
    return true;
}

// The screen record of the pane's browser window, from the first words of
// its display interface: width, height, the available rectangle, and the
// colour and pixel depths as two bytes.
bool ScreenValue(const TBrowserPane* pane, const char* name, int32_t* out)
{
    // A pane that belongs to no browser window has no display to ask, which makes the read fail
    // instead of giving zeros.
    const TAWSInterface* display = pane->fWindow ? TBrowserWindow_DisplayInterface(pane->fWindow) : nullptr;
    if (!display)
        return false;
    // The position of a name is also the index of its word in the display interface, so
    // "availLeft" reads word 2. Reordering or inserting names would silently return the wrong
    // measure.
    static constexpr const char* kFields[] = {"width", "height", "availLeft", "availTop", "availWidth", "availHeight"};
    for (int32_t i = 0; i < int32_t(std::size(kFields)); ++i)
        if (std::strcmp(kFields[i], name) == 0) {
            *out = int32_t(reinterpret_cast<intptr_t>(display->fWords[i]));
            return true;
        }
    // Word 6 packs both depths, the colour depth in the low byte and the pixel depth in the next.
    // A word of 0x2018 gives 0x18 = 24 for colorDepth and 0x20 = 32 for pixelDepth.
    const auto depths = uint32_t(reinterpret_cast<uintptr_t>(display->fWords[6]));
    if (std::strcmp(name, "colorDepth") == 0)
        *out = int32_t(depths & 0xFF);
    else if (std::strcmp(name, "pixelDepth") == 0)
        *out = int32_t((depths >> 8) & 0xFF);
    else
        return false;
    return true;
}

// The window's frames: the frame and inline frame elements of its
// document, none before its pane has started and its tree is ready.
int32_t FrameCount(TJSThread* thr, TJSObject window)
{
    const TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, window);
    // The document is looked up only for a started pane; a missing pane, a pane not yet started
    // and a missing document all end in a count of zero.
    TNetDoc* doc = pane && (pane->fPage.fFlags & TOVA_PANE_STARTED)
                       ? TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(thr->fClass, window))
                       : nullptr;
    if (!doc)
        return 0;
    TPageOutline* outline = &doc->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    int32_t count = 0;
    // The walk starts with nil as the previous node and stops when no next node is left. It covers
    // the whole subtree, so frames inside nested framesets of the same document count too: two
    // frame elements and one iframe give 3.
    for (tova_pix at = TDOMList_NextInSubtree(outline, root, tova_pix_nil); at;
         at = TDOMList_NextInSubtree(outline, root, at))
        if (TDOMList_IsElementNamed(outline, at, "frame") || TDOMList_IsElementNamed(outline, at, "iframe"))
            ++count;
    return count;
}

// The one object of the attribute's interface that the owner hands out
// (kept while scripts reach it, the owner marked by it).
int32_t ObjectOfWindow(TJSThread* thr, TDOMBind* bind, TJSObject owner, const TDOMAttrRecord* record, int16_t type,
                       TJSValue* v)
{
    // Type, owner and attribute token together identify the object, so reading the same attribute
    // of the same window again finds the object made the first time. Two attributes of one owner
    // differ by token.
    TDOMBindKey key{};
    key.fType = type;
    key.fWords[0] = uintptr_t(owner);
    key.fWords[1] = uintptr_t(record->fToken);
    // A failure to find or create the object is passed on as 0, the families' answer for a value
    // that was not delivered.
    return TDOMClass_FindOrCreateObject(bind, thr, &key, TDOMObj_GetWindowPix(thr->fClass, owner),
                                        DOM0_ValueInterface(record), v)
               ? 1
               : 0;
}

// The registry record a plug-in or MIME-type object stands for.
tova_pix DatumOf(TJSThread* thr, TJSObject obj)
{
    // The type test is needed because the second key word has other meanings elsewhere: for
    // objects made by ObjectOfWindow it holds an attribute token, which must not be taken for a
    // registry record.
    const TDOMBindEntry* entry = TDOMObj_GetBindPix(thr->fClass, obj);
    return entry && entry->fKey.fType == TOVA_DOM_BIND_TYPE_INDEXED_OBJECT ? tova_pix(entry->fKey.fWords[1])
                                                                           : tova_pix_nil;
}

TNSPlugin* PluginsOf(TJSThread* thr)
{
    // Null when the thread has no binding class or the class has no registry; callers treat both
    // as having no plug-ins.
    TDOMBindClass* klass = ClassOf(thr);
    return klass ? klass->fPlugins : nullptr;
}

int32_t StringText(TJSThread* thr, TJSValue* v, TString string)
{
    if (!string)
        return DOM_SetStringResult(thr, v, "", 0);
    // The lock is held by this local until the function returns, which keeps the characters in
    // place while the result is made from them.
    const TovaLocked<const char, tova_vhandle> text(string);
    return DOM_SetStringResult(thr, v, text.get() ? text.get() : "", TString_Length(string));
}

// A plug-in's name, description and file name, or a MIME type's type,
// description and suffixes; a field the record lacks reads as empty.
int32_t PluginRecordText(TJSThread* thr, TJSObject obj, int32_t interface_id, const TDOMAttrRecord* record,
                         TJSValue* v)
{
    TNSPlugin* plugins = PluginsOf(thr);
    const tova_pix datum = DatumOf(thr, obj);
    // Without a registry, or for an object whose key names no record, nothing is read and v stays
    // as it was.
    if (!plugins || !datum)
        return 0;
    if (interface_id == TOVA_DOM0_IF_PLUGIN) {
        const TNSPlugin_Class cls = TNSPlugin_ReadClass(plugins, datum);
        // The file name is a fixed string while name and description are string handles, so it
        // needs the other helper. A plug-in attribute that is neither "filename" nor "name" reads
        // as the description.
        if (Is(record, "filename"))
            return Text(thr, v, cls.fDLLName);
        return StringText(thr, v, Is(record, "name") ? cls.fName : cls.fDescription);
    }
    const TNSPlugin_MIMEEntry entry = TNSPlugin_ReadMIMEEntry(plugins, datum);
    // A MIME type's description is taken from the record's fFileOpenName field. Of the remaining
    // names, only "type" is tested, and others read as the suffixes.
    if (Is(record, "description"))
        return StringText(thr, v, entry.fFileOpenName);
    return Text(thr, v, Is(record, "type") ? entry.fMIMEType : entry.fSuffixes);
}

}  // namespace

// Looks up one element of a plug-in or MIME-type list. A non-null name decides the search and
// index is then ignored; with a null name the element at index is taken. The answer is an engine
// status code, unlike the 1 or 0 of the attribute families.
int32_t DOM0_PluginItem(TJSThread* thr, TJSObject list, int32_t interface_id, const char* name, int32_t length,
                        int32_t index, TJSValue* out)
{
    TNSPlugin* plugins = PluginsOf(thr);
    TDOMBind* bind = TDOMObj_GetBind(thr->fClass, list);
    if (!plugins || !bind)
        return TOVA_E_NOTFOUND;
    // Stays nil for an unknown interface, a list object without a record or a search that finds
    // nothing, so that all of these end in the single not-found answer below.
    tova_pix datum = tova_pix_nil;
    switch (interface_id) {
    case TOVA_DOM0_IF_MIMETYPEARRAY:
        datum = name ? TNSPlugin_FindMIMEEntryInAll(plugins, name, length) : TNSPlugin_AllMIMEEntryAt(plugins, index);
        break;
    case TOVA_DOM0_IF_PLUGINARRAY:
        datum = name ? TNSPlugin_FindClassByName(plugins, name, length) : TNSPlugin_ClassAt(plugins, index);
        break;
    // A plug-in is itself a list of its MIME types. Its own record is resolved first and the
    // search is limited to that record's entries, whereas the MIME-type array searches those of
    // all plug-ins.
    case TOVA_DOM0_IF_PLUGIN: {
        const tova_pix cls = DatumOf(thr, list);
        if (cls)
            datum = name ? TNSPlugin_FindMIMEEntry(plugins, cls, name, length)
                         : TNSPlugin_MIMEEntryAt(plugins, cls, index);
        break;
    }
    default: break;
    }
    if (!datum)
        return TOVA_E_NOTFOUND;
    // The element of a plug-in array is a plug-in; the other two lists give MIME types. The record
    // goes into the object's key, from which DatumOf gets it back when the element's attributes
    // are read.
    return TDOMClass_IndexedObject(bind, thr, list, uintptr_t(datum),
                                   interface_id == TOVA_DOM0_IF_PLUGINARRAY ? TOVA_DOM0_IF_PLUGIN
                                                                            : TOVA_DOM0_IF_MIMETYPE,
                                   out)
               ? TOVA_E_OK
               : TOVA_E_NOMEM;
}

// Splits three ways: plug-in texts can only be read, interfaces other than the window go on to the
// read-only family, and what remains is the window's name, which can be read and set.
int32_t DOM0_MixAttr_DOMString(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                               const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamily(thr, interface_id, record, "DOM0_MixAttr_DOMString");
    if (interface_id == TOVA_DOM0_IF_PLUGIN)
        return mode == TOVA_DOM_MODE_READ && v ? PluginRecordText(thr, obj, interface_id, record, v) : 0;
    if (interface_id != TOVA_DOM0_IF_WINDOW)
        return DOM0_ROAttr_DOMString(thr, bind, obj, interface_id, record, v, mode);
    // For the window a call without a value is answered 1 before the pane is looked up, so it has
    // no effect on the name.
    if (!v)
        return 1;
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, obj);
    if (!pane)
        return 0;
    if (mode == TOVA_DOM_MODE_READ)
        return Text(thr, v, pane->fNameStr);
    // A frameset's pane, or a nested frameset's, keeps the name its frame
    // element gave.
    if (pane->fPage.fFlags & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST))
        return 1;
    std::string name;
    // If the conversion fails the thread already carries its error, so no further error is set
    // here.
    if (!ValueText(thr, v, &name))
        return 0;
    // A refused name is reported to the script as lack of memory, the only failure this path
    // distinguishes.
    if (TBrowserPane_SetName(pane, name.c_str()))
        return 1;
    TJSThread_SetMemoryError(thr);
    return 0;
}

int32_t DOM0_ROAttr_DOMString(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_DOMString", v, mode))
        return 0;
    // Both plug-in interfaces are settled here, leaving "userAgent" as the one remaining attribute
    // this family serves.
    if (interface_id == TOVA_DOM0_IF_PLUGIN || interface_id == TOVA_DOM0_IF_MIMETYPE)
        return PluginRecordText(thr, obj, interface_id, record, v);
    if (!Is(record, "userAgent"))
        return TDOMAttr_NotServed(bind, interface_id, record);
    char text[kNavigatorTextSize];
    const int32_t length = NavigatorText(thr, TOVA_DOM0_NAVIGATOR_USER_AGENT, text);
    // When the host gives no user agent text the script gets an empty string. The _cfg family
    // below differs: there a missing text means no value at all.
    return DOM_SetStringResult(thr, v, text, length < 0 ? 0 : length);
}

// Chooses between two sources for a navigator text. A class with short tables answers from those
// alone; otherwise the host is asked, provided the attribute has a slot and the class exposes it.
int32_t DOM0_ROAttr_DOMString_cfg(TJSThread* thr, TDOMBind*, TJSObject, int32_t interface_id,
                                  const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_DOMString_cfg", v, mode))
        return 0;
    const int32_t slot = DOM0_NavigatorSlot(record->fName);
    const TDOMBindClass* klass = ClassOf(thr);
    // The host is not consulted as a fallback here: a name the short tables lack returns 0.
    if (klass && (klass->fFlags & TOVA_DOM_CLASS_SHORT_TABLES)) {
        const char* own = TDOMShortTables_NavigatorText(record->fName);
        return own ? DOM_SetStringResult(thr, v, own, int32_t(std::strlen(own))) : 0;
    }
    // Starts true unless the class limits itself to five texts. With that limit "appName" is
    // switched back on by the loop, while a name outside the five stays off and is never asked of
    // the host.
    bool configured = !(klass && (klass->fFlags & TOVA_DOM_CLASS_FIVE_NAVIGATOR_TEXTS));
    for (const char* name : {"appCodeName", "appName", "appVersion", "language", "platform"})
        configured = configured || Is(record, name);
    char text[kNavigatorTextSize];
    // The slot must be positive and the name exposed; otherwise the length is set to -1, so these
    // cases share the exit for a text the host does not give.
    const int32_t length = slot > 0 && configured ? NavigatorText(thr, slot, text) : -1;
    // An empty text of length 0 is still a value and is returned; only a negative length counts as
    // absent.
    if (length < 0)
        return 0;
    return DOM_SetStringResult(thr, v, text, length);
}

// Serves no history text: reads and writes alike are traced and then answered as not served.
int32_t DOM0_ROAttr_DOMString_history(TJSThread* thr, TDOMBind* bind, TJSObject, int32_t interface_id,
                                      const TDOMAttrRecord* record, TJSValue*, int32_t)
{
    TDOMAttr_TraceFamily(thr, interface_id, record, "DOM0_ROAttr_DOMString_history");
    return TDOMAttr_NotServed(bind, interface_id, record);
}

int32_t DOM0_RWAttr_DOMString(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamily(thr, interface_id, record, "DOM0_RWAttr_DOMString");
    if (!v)
        return 1;
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, obj);
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    if (!window)
        return 0;
    // The texts belong to the browser window, not to the pane, so scripts in different frames of
    // one window share them. "status" uses entry 0 and any other name entry 1. The reference
    // matters, as the assignment below writes through it into the window.
    TFixedString& kept = window->fScriptStatus[Is(record, "status") ? 0 : 1];
    if (mode == TOVA_DOM_MODE_READ)
        return Text(thr, v, kept);
    std::string value;
    if (!ValueText(thr, v, &value))
        return 0;
    // The new text is made before the old one is deleted, so running out of memory leaves the
    // previous status in place.
    const TFixedString text = FixedString_NewSS(value.data(), int32_t(value.size()));
    if (!text) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    // The window owns the text it keeps; the old one has to be deleted before its handle is
    // overwritten, or it would leak.
    if (kept)
        (void)TFixedString_Delete(kept);
    kept = text;
    return 1;
}

int32_t DOM0_ROAttr_Window(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                           const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_Window", v, mode))
        return 0;
    // These two are answered with the object being read itself, so they work even when the window
    // no longer has a pane.
    if (Is(record, "self") || Is(record, "window")) {
        TJSValue_SetObject(v, thr->fClass, obj);
        return 1;
    }
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, obj);
    if (!pane || !pane->fWindow)
        return 0;
    // "top" goes straight to the browser window's root pane, however deep the frame is nested,
    // while other names step up one level only.
    TBrowserPane* target = Is(record, "top") ? &pane->fWindow->fRootPane : ParentPane(pane);
    return WindowOfPane(thr, bind, target, v);
}

int32_t DOM0_RWAttr_Window(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                           const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamily(thr, interface_id, record, "DOM0_RWAttr_Window");
    // Only reading is implemented here. A write with a value is answered as not served, and a
    // write without one as 1.
    if (mode != TOVA_DOM_MODE_READ)
        return v ? TDOMAttr_NotServed(bind, interface_id, record) : 1;
    if (!v)
        return 0;
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, obj);
    if (!pane)
        return 0;
    TBrowserPane* opener = pane->fOpener;
    // A pane waiting for reuse reads as having no opener even if the field is still set. Null is a
    // proper answer and returns 1, unlike the 0 for a missing pane.
    if (!opener || (pane->fPage.fFlags & TOVA_PANE_WAITING_REUSE)) {
        TJSValue_SetNull(v);
        return 1;
    }
    return WindowOfPane(thr, bind, opener, v);
}

// Answers two kinds of question from the binding class: "cookieEnabled" from a flag, and any other
// name as the on-line state. The object being read plays no part.
int32_t DOM0_ROAttr_boolean_cfg(TJSThread* thr, TDOMBind* bind, TJSObject, int32_t,
                                const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamilyOnly(thr, "DOM0_ROAttr_boolean_cfg");
    if (mode != TOVA_DOM_MODE_READ || !v)
        return 0;
    const TDOMBindClass* klass = ClassOf(thr);
    if (!klass)
        return 0;
    if (Is(record, "cookieEnabled")) {
        TJSValue_SetBool(v, (klass->fFlags & TOVA_DOM_CLASS_COOKIES_ENABLED) != 0);
        return 1;
    }
    // An installed hook takes precedence over the off-line flag, and any nonzero answer from it
    // counts as true.
    if (klass->fOnLineHook) {
        TJSValue_SetBool(v, klass->fOnLineHook(bind) != 0);
        return 1;
    }
    // Without a hook the state is on-line unless the flag says otherwise, so a class with no
    // setting at all reads as true.
    TJSValue_SetBool(v, !(klass->fFlags & TOVA_DOM_CLASS_OFF_LINE));
    return 1;
}

namespace {

// The window's scroll position across (pageXOffset, scrollX) or down.
int32_t ScrollPosition(TJSThread* thr, TJSObject obj, const TDOMAttrRecord* record, TJSValue* v)
{
    const TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, obj);
    if (!pane)
        return 0;
    // The layout holds the position once there is one; before that the pane's own copy is used, so
    // a pane without a layout still gives a number.
    const TPageLayout* layout = TBrowserPane_PageLayout(pane);
    // Names that are not one of the two horizontal ones read the vertical position, so callers
    // have to pass scroll attributes only.
    const bool across = Is(record, "pageXOffset") || Is(record, "scrollX");
    const int32_t at = layout ? (across ? layout->fScrollX : layout->fScrollY) : (across ? pane->fScrollX : pane->fScrollY);
    TJSValue_SetInt(v, Unscaled(pane, at));
    return 1;
}

}  // namespace

int32_t DOM0_ROAttr_long(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                         const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_long", v, mode))
        return 0;
    // The class can withdraw the scroll offsets altogether, in which case the attribute is
    // reported as not served instead of reading as zero.
    if (ClassOf(thr)->fFlags & TOVA_DOM_CLASS_NO_SCROLL_OFFSETS)
        return TDOMAttr_NotServed(bind, interface_id, record);
    return ScrollPosition(thr, obj, record, v);
}

int32_t DOM0_RWAttr_long(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                         const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamily(thr, interface_id, record, "DOM0_RWAttr_long");
    if (Is(record, "scrollX") || Is(record, "scrollY")) {
        const bool served = !(ClassOf(thr)->fFlags & TOVA_DOM_CLASS_NO_SCROLL_OFFSETS);
        // Four outcomes: a served read gives the position, or 0 without a value to fill; a write,
        // or a read the class withholds, is not served when there is a value and 1 when there is
        // none.
        return mode == TOVA_DOM_MODE_READ && served ? (v ? ScrollPosition(thr, obj, record, v) : 0)
                                                    : (v ? TDOMAttr_NotServed(bind, interface_id, record) : 1);
    }
    const bool inner = Is(record, "innerWidth") || Is(record, "innerHeight");
    // From here only reading the inner width and height succeeds. Other sizes, and all writes, end
    // on this line.
    if (mode != TOVA_DOM_MODE_READ || !inner)
        return v ? TDOMAttr_NotServed(bind, interface_id, record) : 1;
    if (!v)
        return 0;
    const TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, obj);
    const TPageLayout* layout = pane ? TBrowserPane_PageLayout(pane) : nullptr;
    // The view size comes from the layout alone, so without one there is no value, in contrast to
    // the scroll position, which can fall back on the pane.
    if (!layout)
        return 0;
    const int32_t size = Is(record, "innerWidth") ? TPageLayout_ViewWidth(layout) : TPageLayout_ViewHeight(layout);
    TJSValue_SetInt(v, Unscaled(pane, size));
    return 1;
}

int32_t DOM0_ROAttr_long_cfg(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                             const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_long_cfg", v, mode))
        return 0;
    const TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, obj);
    int32_t value = 0;
    // The name is passed on unchecked because ScreenValue itself rejects the ones it does not
    // know; value is used only after it succeeds.
    if (!pane || !ScreenValue(pane, record->fName, &value))
        return 0;
    TJSValue_SetInt(v, value);
    return 1;
}

int32_t DOM0_ROAttr_unsignedlong(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                 const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_unsignedlong", v, mode))
        return 0;
    TDOMBindClass* klass = ClassOf(thr);
    TNSPlugin* plugins = klass ? klass->fPlugins : nullptr;
    // Zero is the answer for the plug-in interfaces when there is no registry, so a script sees an
    // empty list and not a missing length.
    int32_t count = 0;
    switch (interface_id) {
    case TOVA_DOM0_IF_HISTORY: count = DOM0_HistoryLength(TDOMObj_GetPane(thr->fClass, obj)); break;
    case TOVA_DOM0_IF_MIMETYPEARRAY: count = plugins ? TNSPlugin_CountAllMIMEEntries(plugins) : 0; break;
    case TOVA_DOM0_IF_PLUGINARRAY: count = plugins ? TNSPlugin_CountClasses(plugins) : 0; break;
    // The record is resolved only when there is a registry to count in. An object without a record
    // counts as having no MIME types.
    case TOVA_DOM0_IF_PLUGIN: {
        const tova_pix cls = plugins ? DatumOf(thr, obj) : tova_pix_nil;
        count = cls ? TNSPlugin_CountMIMEEntries(plugins, cls) : 0;
        break;
    }
    // A window and its frames collection give the same number, since the "frames" attribute hands
    // out the window object itself.
    case TOVA_DOM0_IF_WINDOW:
    case TOVA_DOM0_IF_WINDOWCOLLECTION: count = FrameCount(thr, obj); break;
    default: return TDOMAttr_NotServed(bind, interface_id, record);
    }
    TJSValue_SetInt(v, count);
    return 1;
}

int32_t DOM0_ROAttr_SimpleObj(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_SimpleObj", v, mode) || !bind)
        return 0;
    // The document is reached through the window's entry and not through ObjectOfWindow, whose
    // objects are keyed by attribute token.
    if (Is(record, "document"))
        return TDOMBind_WindowDocument(ClassOf(thr), thr, TDOMObj_GetWindowPix(thr->fClass, obj), v);
    return ObjectOfWindow(thr, bind, obj, record, TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT, v);
}

int32_t DOM0_RWAttr_SimpleObj(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamily(thr, interface_id, record, "DOM0_RWAttr_SimpleObj");
    if (!v)
        return 1;
    // Every write in this family is carried out as setting the location, whatever the record's
    // name, so the family suits only attributes for which assignment means navigation.
    if (mode != TOVA_DOM_MODE_READ)
        return TDOMBind_SetLocation(thr, obj, v);
    // The binding is needed only for reading, which is why it is not checked before the write
    // above.
    return bind ? ObjectOfWindow(thr, bind, obj, record, TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT, v) : 0;
}

int32_t DOM0_ROAttr_HTMLElement(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord*,
                                TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamilyOnly(thr, "DOM0_ROAttr_HTMLElement");
    if (mode != TOVA_DOM_MODE_READ || !v)
        return 0;
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, obj);
    if (!pane)
        return 0;
    // Both a parent and a frame element are required. A top-level pane has neither to offer, so
    // its holder is null and the script reads null below.
    TBrowserPane* holder = pane->fPage.fParent && pane->fFrameElementPix ? ParentPane(pane) : nullptr;
    if (!holder || !(holder->fPage.fFlags & TOVA_PANE_STARTED)) {
        TJSValue_SetNull(v);
        return 1;
    }
    TDOMBindClass* klass = ClassOf(thr);
    // From here the window entry is held by this function and has to be given back on the way out.
    TDOMWindowEntry* window = klass ? TDOMBind_FindOrCreateWindowEntry(klass, holder) : nullptr;
    if (!window) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    // The element lives in the holder's tree, which a page still without one
    // cannot show. A holder that ran no script of its own has its window's
    // document only once its scripts are opened, as reading it opens them.
    int32_t made = 0;
    (void)TDOMBind_BindingOfWindow(klass, window);
    // Throwing leaves made at 0 and does not return, so that both branches reach the release of
    // the window entry below.
    if (!TDOMBind_DocumentOfWindow(klass, window))
        DOM_ThrowDOMException(thr, TOVA_DOM_NOT_SUPPORTED_ERR);
    else
        made = TDOMBind_CreateNodeObj(klass, thr, window, pane->fFrameElementPix, tova_false, -1, v) ? 1 : 0;
    // The node object holds the window entry itself.
    TDOMBind_WindowEntryReference(klass, window, -1);
    return made;
}

int32_t DOM0_ROAttr_Plugin(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                           const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_Plugin", v, mode) || !bind)
        return 0;
    TNSPlugin* plugins = PluginsOf(thr);
    const tova_pix entry = DatumOf(thr, obj);
    // Only an enabled plug-in counts. A MIME type whose plug-in is disabled, or an object without
    // a record, reads as null, which is a valid answer and returns 1.
    const tova_pix cls = plugins && entry ? TNSPlugin_EnabledClassOfMIMEEntry(plugins, entry) : tova_pix_nil;
    if (!cls) {
        TJSValue_SetNull(v);
        return 1;
    }
    // The class record goes into the key of the new object, so its name, description and MIME
    // types can be read from it later.
    return TDOMClass_IndexedObject(bind, thr, obj, uintptr_t(cls), TOVA_DOM0_IF_PLUGIN, v) ? 1 : 0;
}

int32_t DOM0_ROAttr_SimpleList(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                               const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_SimpleList", v, mode) || !bind)
        return 0;
    // The window doubles as its own frames collection, so no list object is created and frames
    // compares equal to the window.
    if (Is(record, "frames")) {
        TJSValue_SetObject(v, thr->fClass, obj);
        return 1;
    }
    // The list type keeps these keys apart from those of the SimpleObj families, even for the same
    // owner.
    return ObjectOfWindow(thr, bind, obj, record, TOVA_DOM_BIND_TYPE_SIMPLE_LIST, v);
}

int32_t DOM0_RWAttr_DOMFunction_script(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                       const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamilyOnly(thr, "DOM0_RWAttr_DOMFunction_script");
    struct Row {
        const char* fName;
        int32_t fType;
    };
    // Pairs each handler attribute with the event type number that TDOMBind_HandlerProperty
    // expects. "onload", for example, is passed on as 12.
    static constexpr Row kTypes[] = {{"onblur", 21}, {"onfocus", 20}, {"onload", 12}, {"onunload", 13}};
    for (const Row& row : kTypes)
        if (Is(record, row.fName))
            return TDOMBind_HandlerProperty(thr, obj, interface_id, row.fType, v,
                                            mode == TOVA_DOM_MODE_READ ? tova_true : tova_false);
    // A name that is not in the table is neither read nor set.
    return 0;
}

int32_t DOM0_RWAttr_Crypto(TJSThread* thr, TDOMBind* bind, TJSObject, int32_t interface_id,
                           const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    const TDOMBindClass* klass = ClassOf(thr);
    // The flag changes the answer and also the family name that is traced, so this test has to
    // come before any tracing.
    if (klass && (klass->fFlags & TOVA_DOM_CLASS_NO_CRYPTO)) {
        // Served as the location is, by the family of the window's objects
        // that scripts may set, which has no crypto object behind the row.
        TDOMAttr_TraceFamily(thr, interface_id, record, "DOM0_RWAttr_SimpleObj");
        return v ? TDOMAttr_NotServed(bind, interface_id, record) : 1;
    }
    TDOMAttr_TraceFamilyOnly(thr, "DOM0_RWAttr_Crypto");
    // With crypto not switched off, a read gives 0, as does a call without a value; a write with a
    // value is answered 1, though nothing is stored.
    return mode == TOVA_DOM_MODE_READ || !v ? 0 : 1;
}

// Neither looks at the mode nor the value: each access is traced and answered as not served.
int32_t DOM0_RWAttr_External(TJSThread* thr, TDOMBind* bind, TJSObject, int32_t interface_id,
                             const TDOMAttrRecord* record, TJSValue*, int32_t)
{
    TDOMAttr_TraceFamilyOnly(thr, "DOM0_RWAttr_External");
    return TDOMAttr_NotServed(bind, interface_id, record);
}

namespace {

// `new DOMParser()`, `new XMLSerializer()`: an instance of the interface,
// held by the caller alone.
int32_t InstanceConstruct(TJSThread* thr, TJSValue*, TJSObject function, TJSRegArray*)
{
    // The function being called determines which interface is instantiated, so one native function
    // serves all constructors made below. A failed creation is reported to the interpreter as -1.
    const TJSObject serializer = TDOMClass_InstanceOf(thr, function);
    return serializer ? TJSBuiltin_AnswerObject(thr, serializer) : -1;
}

}  // namespace

// Hands out the constructor functions that scripts call with `new`. One is built on the first
// read, entered in the binding, and found there by later reads.
int32_t DOM0_RWAttr_DOMConstructor(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                   const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamilyOnly(thr, "DOM0_RWAttr_DOMConstructor");
    if (mode != TOVA_DOM_MODE_READ)
        return v ? TDOMAttr_NotServed(bind, interface_id, record) : 0;
    if (!v || !bind)
        return 0;
    // The record's address is the key, so there is one constructor for each attribute record in a
    // binding, and repeated reads return the same function object.
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_METHOD;
    key.fWords[0] = reinterpret_cast<uintptr_t>(record);
    TJSObject constructor = TDOMBind_FindEntry(bind, &key);
    if (!constructor) {
        TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, obj);
        const TJSObject prototype =
            TDOMClass_PrototypeObject(ClassOf(thr), thr, window, DOM0_ValueInterface(record));
        // The steps are chained: no prototype means no name, and no name means no function. A
        // failure at any of them therefore arrives as a zero constructor at the one check below.
        const TJSFixed name =
            prototype ? TJSCore_FixedNew(record->fName, int32_t(std::strlen(record->fName)), kTJSCategory_JS) : 0;
        constructor = name ? TJSObject_NewNativeFunction(thr, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeConstructorClass,
                                                         InstanceConstruct, 0, name)
                           : 0;
        // The name is released whether or not the function could be made, as this function's own
        // reference is not needed beyond that point.
        if (name)
            TJSCore_FixedRelease(name);
        // The entry keeps the constructor's one lock for the binding's life.
        if (constructor &&
            (!TJSBuiltin_PutPrototype(thr, constructor, prototype) || !TDOMBind_AddEntry(bind, &key, constructor, nullptr))) {
            // When the prototype cannot be attached or the entry cannot be added, no entry will
            // look after the lock, so it is dropped here and the constructor is treated as not
            // made.
            TJSObject_AddGCLock(thr->fClass, constructor, -1);
            constructor = 0;
        }
        // All failures of the building steps are reported as lack of memory, and since no entry
        // was added, the next read tries again from the start.
        if (!constructor) {
            TJSThread_SetMemoryError(thr);
            return 0;
        }
    }
    // Reached with a constructor either found in the binding or just entered there, so the value
    // given to the script refers to an object the binding keeps.
    TJSValue_SetObject(v, thr->fClass, constructor);
    return 1;
}
