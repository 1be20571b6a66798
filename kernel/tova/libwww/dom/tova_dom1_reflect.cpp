// DOM bindings: the level-1 attributes of HTML elements that mirror one of
// the element's content attributes.
#include "tova/libwww/dom/tova_dom1_reflect.h"

#include "tova/libwww/dom/tova_dom1_geometry.h"
#include "tova/libwww/dom/tova_dom1_controls.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom2_module.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_fixedtext.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "script/tjs_object.h"
#include "script/tjs_core.h"

namespace {

using Bits = std::array<uint32_t, 3>;

constexpr Bits Only(std::initializer_list<int32_t> interfaces) { return TDOM1_Interfaces(interfaces); }

// "HTMLElement" and every HTML element interface.
constexpr Bits kOfHTMLElements = [] {
    Bits b{};
    for (int32_t id = 276; id <= 330; ++id)
        b[size_t((id - 256) / 32)] |= 1u << ((id - 256) % 32);
    return b;
}();
constexpr Bits kOfTitle = [] {
    Bits b = kOfHTMLElements;
    b[0] |= 1u << (275 - 256);
    return b;
}();

constexpr int32_t kAttr = 263;
constexpr int32_t kDocumentType = 268;
constexpr int32_t kHTMLDocument = 275;
constexpr int32_t kImage = 314;
constexpr int32_t kScript = 321;
constexpr int32_t kNotServed = 3;
constexpr uint32_t kOptionCompatibility = 0x4;

int32_t InterfaceOf(int32_t interface_id)
{
    return DOMIF_GetModuleNum(interface_id) == 1 ? 256 + DOMIF_GetIndex(interface_id) : -1;
}

// What each record mirrors: an HTML attribute token, a name for the
// by-name accessors, and how the value is converted.
enum class Via : uint8_t { kString, kByName, kColour, kInteger, kIntegerByName, kBoolean, kURI };
struct Mirror {
    int32_t fToken;
    const char* fName;
    Via fVia;
};

int32_t Apply(TJSThread* thr, TJSObject obj, const Mirror& m, TJSValue* v, bool read)
{
    const tova_bool get = read ? tova_true : tova_false;
    int32_t err = 0;
    switch (m.fVia) {
    case Via::kString: err = TDOMAttr_String(thr, obj, m.fToken, v, get); break;
    case Via::kByName: err = TDOMAttr_StringByName(thr, obj, m.fName, v, get, tova_false); break;
    case Via::kColour: err = TDOMAttr_Colour(thr, obj, m.fToken, v, get); break;
    case Via::kInteger: err = TDOMAttr_Integer(thr, obj, m.fToken, v, get); break;
    case Via::kIntegerByName: err = TDOMAttr_IntegerByName(thr, obj, m.fName, v, get); break;
    case Via::kBoolean: err = TDOMAttr_Boolean(thr, obj, m.fToken, v, get); break;
    case Via::kURI: err = TDOMAttr_URI(thr, obj, m.fToken, v, get, tova_false); break;
    }
    return err == 0 ? 1 : 0;
}

// Families that name the content attribute by the DOM name find it without
// regard to case ("accessKey" finds accesskey).
Mirror ByName(const TDOMAttrRecord* record) { return {TOVA_HTML_ATTR_UNKNOWN, record->fName, Via::kByName}; }

const Mirror kAttrMirrors[] = {
    {TOVA_HTML_ATTR_BGCOLOR, nullptr, Via::kColour},   {TOVA_HTML_ATTR_ID, nullptr, Via::kString},
    {TOVA_HTML_ATTR_ENCTYPE, nullptr, Via::kString},   {TOVA_HTML_ATTR_ALT, nullptr, Via::kString},
    {TOVA_HTML_ATTR_REL, nullptr, Via::kString},       {TOVA_HTML_ATTR_MEDIA, nullptr, Via::kString},
    {TOVA_HTML_ATTR_COLOR, nullptr, Via::kString},     {TOVA_HTML_ATTR_FACE, nullptr, Via::kString},
    {TOVA_HTML_ATTR_MARGINWIDTH, nullptr, Via::kString}, {TOVA_HTML_ATTR_MARGINHEIGHT, nullptr, Via::kString},
    {TOVA_HTML_ATTR_FRAMEBORDER, nullptr, Via::kString}, {TOVA_HTML_ATTR_CELLPADDING, nullptr, Via::kString},
    {TOVA_HTML_ATTR_CELLSPACING, nullptr, Via::kString}, {TOVA_HTML_ATTR_BORDER, nullptr, Via::kString},
};
const char* const kAttrMirrorNames[] = {"bgColor",     "id",           "enctype",     "alt",
                                        "rel",         "media",        "color",       "face",
                                        "marginWidth", "marginHeight", "frameBorder", "cellPadding",
                                        "cellSpacing", "border"};
static_assert(std::size(kAttrMirrors) == std::size(kAttrMirrorNames));

// The DOM attribute's own mirror on element objects; the rest go by name.
Mirror ElementMirror(const TDOMAttrRecord* record)
{
    for (size_t i = 0; i < std::size(kAttrMirrorNames); ++i)
        if (std::strcmp(kAttrMirrorNames[i], record->fName) == 0)
            return kAttrMirrors[i];
    return ByName(record);
}

// The document's colours are its body's attributes; without a body none.
int32_t OnBody(TJSThread* thr, TDOMBind* bind, TJSObject document, int32_t interface_id, const TDOMAttrRecord* record,
               TJSValue* v, bool read)
{
    constexpr struct {
        const char* fName;
        Mirror fMirror;
    } kColours[] = {
        {"fgColor", {TOVA_HTML_ATTR_TEXT, nullptr, Via::kColour}},
        {"bgColor", {TOVA_HTML_ATTR_BGCOLOR, nullptr, Via::kColour}},
        {"alinkColor", {TOVA_HTML_ATTR_UNKNOWN, "alink", Via::kByName}},
        {"linkColor", {TOVA_HTML_ATTR_UNKNOWN, "link", Via::kByName}},
        {"vlinkColor", {TOVA_HTML_ATTR_UNKNOWN, "vlink", Via::kByName}},
    };
    for (const auto& colour : kColours) {
        if (std::strcmp(colour.fName, record->fName) != 0)
            continue;
        TJSValue body;
        TJSValue_SetUndefined(&body);
        if (!DOM1_RWAttr_HTMLElement(thr, bind, document, interface_id, record, &body, TOVA_DOM_MODE_READ) ||
            body.fKind != JS_PRM_OBJECT)
            return 0;
        return Apply(thr, TJSObject(body.fWord1), colour.fMirror, v, read);
    }
    return 0;
}

int32_t DOM1_RWAttr_DOMString_attr(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                   const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    if (InterfaceOf(interface_id) == kHTMLDocument)
        return OnBody(thr, bind, obj, interface_id, record, v, read);
    if (std::strcmp(record->fName, "coords") == 0 && !read) {
        const int32_t err = TDOMAttr_SetByTokenFromValue(thr, obj, TOVA_HTML_ATTR_COORDS, v);
        if (err != 0 && err != TOVA_E_NOTSUPPORTED)
            return 0;
    }
    Mirror mirror = ElementMirror(record);
    // Pages written for the engine's compatibility mode do sums with a border.
    if (mirror.fToken == TOVA_HTML_ATTR_BORDER && thr->fContext && (thr->fContext->fOptions & kOptionCompatibility))
        mirror.fVia = Via::kInteger;
    return Apply(thr, obj, mirror, v, read);
}

// The value-list attributes whose content attribute is known; the others
// are carried but answer nothing.
int32_t DOM1_RWAttr_DOMString_attr_vl(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t,
                                      const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    constexpr std::pair<const char*, int32_t> kKnown[] = {
        {"align", TOVA_HTML_ATTR_ALIGN},   {"clear", TOVA_HTML_ATTR_CLEAR},         {"dir", TOVA_HTML_ATTR_DIR},
        {"method", TOVA_HTML_ATTR_METHOD}, {"scrolling", TOVA_HTML_ATTR_SCROLLING}, {"shape", TOVA_HTML_ATTR_SHAPE},
    };
    for (const auto& [name, token] : kKnown)
        if (std::strcmp(name, record->fName) == 0)
            return Apply(thr, obj, {token, nullptr, Via::kString}, v, mode == TOVA_DOM_MODE_READ);
    return 1;
}

// Attributes whose DOM name is not their content attribute's: one routine
// for the families of ch, chOff, acceptCharset and httpEquiv.
int32_t DOM1_RWAttr_DOMString_cnAttr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord* record,
                                     TJSValue* v, int32_t mode)
{
    constexpr struct {
        const char* fName;
        Mirror fMirror;
    } kRenamed[] = {
        {"ch", {TOVA_HTML_ATTR_UNKNOWN, "char", Via::kByName}},
        {"chOff", {TOVA_HTML_ATTR_UNKNOWN, "charoff", Via::kByName}},
        {"acceptCharset", {TOVA_HTML_ATTR_ACCEPT_CHARSET, nullptr, Via::kString}},
        {"httpEquiv", {TOVA_HTML_ATTR_UNKNOWN, "http-equiv", Via::kByName}},
    };
    if (!v)
        return 1;
    for (const auto& r : kRenamed)
        if (std::strcmp(r.fName, record->fName) == 0)
            return Apply(thr, obj, r.fMirror, v, mode == TOVA_DOM_MODE_READ);
    return 0;
}

// A text area's columns are a number, a frame set's a text.
int32_t DOM1_RWAttr_DOMString_long_attr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                        const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const Mirror m = InterfaceOf(interface_id) == 291 ? Mirror{TOVA_HTML_ATTR_COLS, nullptr, Via::kInteger}
                                                      : Mirror{TOVA_HTML_ATTR_UNKNOWN, "cols", Via::kByName};
    return Apply(thr, obj, m, v, mode == TOVA_DOM_MODE_READ);
}

// A font's or rule's size is a text, a control's a number.
int32_t DOM1_RWAttr_DOMString_long_unsignedlong_attr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                                     const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const int32_t kind = InterfaceOf(interface_id);
    const bool text = kind == 310 || kind == 311;
    return Apply(thr, obj, {TOVA_HTML_ATTR_SIZE, nullptr, text ? Via::kString : Via::kInteger}, v,
                 mode == TOVA_DOM_MODE_READ);
}

int32_t DOM1_RWAttr_DOMString_cnAttrClass(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord*,
                                          TJSValue* v, int32_t mode)
{
    return v ? Apply(thr, obj, {TOVA_HTML_ATTR_CLASS, nullptr, Via::kString}, v, mode == TOVA_DOM_MODE_READ) : 1;
}

// A script element's "for" is not this one: reads give nothing, writes are
// dropped.
int32_t DOM1_RWAttr_DOMString_htmlFor(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                      const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    if (InterfaceOf(interface_id) == kScript) {
        return read ? DOM_SetStringResult(thr, v, "", 0) : 1;
    }
    return Apply(thr, obj, {TOVA_HTML_ATTR_FOR, "for", Via::kByName}, v, read);
}

int32_t DOM1_RWAttr_DOMString_title(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    if (InterfaceOf(interface_id) == kHTMLDocument) {
        TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, obj);
        TBrowserPane* pane = window ? window->fPane : nullptr;
        return pane && TDOMAttr_DocumentTitle(bind, thr, pane, v, read ? tova_true : tova_false) == 0 ? 1 : 0;
    }
    return Apply(thr, obj, {TOVA_HTML_ATTR_TITLE, "title", Via::kByName}, v, read);
}

int32_t DOM1_RWAttr_boolean_exist(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord* record,
                                  TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    constexpr std::pair<const char*, int32_t> kTokens[] = {
        {"compact", TOVA_HTML_ATTR_COMPACT}, {"declare", TOVA_HTML_ATTR_DECLARE},   {"defer", TOVA_HTML_ATTR_DEFER},
        {"isMap", TOVA_HTML_ATTR_ISMAP},     {"multiple", TOVA_HTML_ATTR_MULTIPLE}, {"noHref", TOVA_HTML_ATTR_NOHREF},
        {"noResize", TOVA_HTML_ATTR_NORESIZE}, {"noShade", TOVA_HTML_ATTR_NOSHADE}, {"noWrap", TOVA_HTML_ATTR_NOWRAP},
        {"readOnly", TOVA_HTML_ATTR_READONLY}, {"disabled", TOVA_HTML_ATTR_DISABLED},
    };
    for (const auto& [name, token] : kTokens)
        if (std::strcmp(name, record->fName) == 0)
            return Apply(thr, obj, {token, nullptr, Via::kBoolean}, v, mode == TOVA_DOM_MODE_READ);
    return 0;
}

}  // namespace

int32_t DOM1_RWAttr_long_attr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord* record,
                              TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    // What the control takes is the depot's; the page's attribute only says it.
    if (std::strcmp(record->fName, "maxLength") == 0)
        return read ? TDOMControl_MaxLength(thr, obj, v)
                    : Apply(thr, obj, {TOVA_HTML_ATTR_MAXLENGTH, nullptr, Via::kInteger}, v, false);
    if (std::strcmp(record->fName, "hspace") == 0)
        return Apply(thr, obj, {TOVA_HTML_ATTR_HSPACE, nullptr, Via::kInteger}, v, read);
    if (std::strcmp(record->fName, "vspace") == 0)
        return Apply(thr, obj, {TOVA_HTML_ATTR_VSPACE, nullptr, Via::kInteger}, v, read);
    return Apply(thr, obj, {TOVA_HTML_ATTR_UNKNOWN, record->fName, Via::kIntegerByName}, v, read);
}

namespace {

int32_t DOM1_RWAttr_DOMString_uri(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                  const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    const char* name = record->fName;
    if (std::strcmp(name, "src") == 0)
        return Apply(thr, obj, {TOVA_HTML_ATTR_SRC, nullptr, InterfaceOf(interface_id) == kScript ? Via::kString : Via::kURI},
                     v, read);
    if (std::strcmp(name, "background") == 0)
        return Apply(thr, obj, {TOVA_HTML_ATTR_BACKGROUND, nullptr, Via::kURI}, v, read);
    if (std::strcmp(name, "action") == 0)
        return Apply(thr, obj, {TOVA_HTML_ATTR_ACTION, nullptr, Via::kString}, v, read);
    if (std::strcmp(name, "lowsrc") == 0)
        return Apply(thr, obj, {TOVA_HTML_ATTR_LOWSRC, nullptr, Via::kString}, v, read);
    if (std::strcmp(name, "useMap") == 0 && !read) {
        const int32_t err = TDOMAttr_SetByTokenFromValue(thr, obj, TOVA_HTML_ATTR_USEMAP, v);
        if (err != 0 && err != TOVA_E_NOTSUPPORTED)
            return 0;
    }
    return Apply(thr, obj, ByName(record), v, read);
}

int32_t DOM1_MixAttr_DOMString_target(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                      const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (InterfaceOf(interface_id) == 272) {
        if (mode == TOVA_DOM_MODE_READ && bind && bind->fClass && bind->fClass->fEventHook)
            bind->fClass->fEventHook(bind, kNotServed, uintptr_t(interface_id), reinterpret_cast<uintptr_t>(record->fName));
        return 0;
    }
    return v ? Apply(thr, obj, {TOVA_HTML_ATTR_TARGET, nullptr, Via::kString}, v, mode == TOVA_DOM_MODE_READ) : 1;
}

// An image's size is its laid-out size once it has one; other elements
// answer the attribute text.
int32_t WidthOrHeight(TJSThread* thr, TJSObject obj, int32_t interface_id, TJSValue* v, int32_t mode, bool width)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    const int32_t token = width ? TOVA_HTML_ATTR_WIDTH : TOVA_HTML_ATTR_HEIGHT;
    const int32_t kind = InterfaceOf(interface_id);
    if (kind == kHTMLDocument)
        return read ? TDOM1_DocumentSize(thr, obj, width, v) : 0;
    if (kind == kImage) {
        if (!read)
            return Apply(thr, obj, {token, nullptr, Via::kInteger}, v, false);
        if (const int32_t laid = TDOM1_LaidOutSize(thr, obj, width, v); laid >= 0)
            return laid;
        return TDOMAttr_WidthOrHeight(thr, obj, width ? "width" : "height", width ? tova_true : tova_false, v) == 0
                   ? 1
                   : 0;
    }
    return Apply(thr, obj, {token, nullptr, Via::kString}, v, read);
}

int32_t DOM1_RWAttr_DOMString_long_width(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                         const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    return WidthOrHeight(thr, obj, interface_id, v, mode, true);
}

int32_t DOM1_RWAttr_DOMString_long_height(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                          const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    return WidthOrHeight(thr, obj, interface_id, v, mode, false);
}


// A collection is one live list per owner and attribute: read twice, the
// same object.
struct Collection {
    const char* fName;
    int32_t fToken;
    const char* fElement;
    int16_t fMode;
    int32_t fInterface;
};
constexpr Collection kCollections[] = {
    {"all", TOVA_DOM1_ATTR_TOKEN_ALL, nullptr, TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"anchors", TOVA_TOKEN_DOM1A_anchors, "a", TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"applets", TOVA_TOKEN_DOM1A_applets, "applet", TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"areas", 0x0100 + 15, "area", TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"embeds", 0x0100 + 68, "embed", TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"forms", 0x0100 + 76, "form", TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"images", 0x0100 + 90, "img", TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"links", TOVA_TOKEN_DOM1A_links, "link", TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"options", TOVA_TOKEN_DOM1A_options, "option", TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION},
    {"tBodies", 0x0100 + 199, "tbody", TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"children", 0x0100 + 33, nullptr, TOVA_DOM_TRAVERSE_MODE_ELEMENT_CHILDREN, TOVA_DOM1_IF_HTMLCOLLECTION},
    {"elements", TOVA_TOKEN_DOM1A_elements, nullptr, TOVA_DOM_TRAVERSE_MODE_INPUT, TOVA_DOM1_IF_HTMLCOLLECTION},
};

int32_t DOM1_ROAttr_SimpleList(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord* record,
                               TJSValue* v, int32_t mode)
{
    if (mode != TOVA_DOM_MODE_READ || !v)
        return mode == TOVA_DOM_MODE_READ ? 1 : 0;
    TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    for (const Collection& c : kCollections) {
        if (std::strcmp(c.fName, record->fName) != 0)
            continue;
        if (c.fMode != TOVA_DOM_TRAVERSE_MODE_TAG)
            return TDOMBind_ComplexList(klass, thr, obj, c.fToken, nullptr, 0, c.fMode, c.fInterface, v) ? 1 : 0;
        const void* element = c.fElement ? HTMLElement_Find(c.fElement, int32_t(std::strlen(c.fElement))) : nullptr;
        return TDOMBind_SimpleList(klass, thr, obj, c.fToken, element, c.fMode, c.fInterface, v) ? 1 : 0;
    }
    return 0;
}

// document.plugins: one object per document, of the navigator's kind.
int32_t Plugins(TJSThread* thr, TDOMBind* bind, TJSObject obj, const TDOMAttrRecord* record, TJSValue* v)
{
    constexpr int32_t kPluginArray = 7;
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT;
    key.fWords[0] = uintptr_t(obj);
    key.fWords[1] = uintptr_t(0x0100 + record->fToken);
    return bind && TDOMClass_FindOrCreateObject(bind, thr, &key, TDOMObj_GetWindowPix(thr->fClass, obj), kPluginArray,
                                                v)
               ? 1
               : 0;
}

// A row's cells: one live list per row, the cells of a nested table left out.
constexpr int32_t kTokenCells = 0x0100 + 26;
TJSObject CellsOf(TJSThread* thr, TJSObject row, TJSValue* v)
{
    return TDOMBind_SimpleList(TDOMBindClass_OfEngine(thr->fClass), thr, row, kTokenCells, nullptr,
                               TOVA_DOM_TRAVERSE_MODE_CELLS, TOVA_DOM1_IF_HTMLCOLLECTION, v);
}

int32_t DOM1_RWAttr_SimpleList(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                               const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 0;
    if (mode != TOVA_DOM_MODE_READ)
        return TDOMAttr_NotServed(bind, interface_id, record);
    return CellsOf(thr, obj, v) ? 1 : 0;
}

// The first element of the name below the object into the slot, null when none.
int32_t FirstBelow(TJSThread* thr, TJSObject obj, const char* name, TJSValue* v)
{
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, obj);
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    const tova_pix root = TDOMObj_GetItem(thr->fClass, obj);
    TJSValue_SetNull(v);
    if (!doc || !root)
        return 1;
    TPageOutline* outline = &doc->fOutline;
    for (tova_pix at = TDOMList_NextInSubtree(outline, root, tova_pix_nil); at;
         at = TDOMList_NextInSubtree(outline, root, at))
        if (TPageOutline_IsDOMReadableNode(outline, at) && TDOMList_IsElementNamed(outline, at, name))
            return TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(thr->fClass), thr, window, at, tova_false, -1, v) ? 1
                                                                                                                 : 0;
    return 1;
}

// A table's caption cannot be replaced; its head and foot take a write and
// keep what they are.
int32_t DOM1_RWAttr_HTMLTableCaptionElement(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                            const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 0;
    if (mode != TOVA_DOM_MODE_READ)
        return TDOMAttr_NotServed(bind, interface_id, record);
    return FirstBelow(thr, obj, "caption", v);
}

int32_t DOM1_RWAttr_HTMLTableSectionElement(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t,
                                            const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v || mode != TOVA_DOM_MODE_READ)
        return 1;
    return FirstBelow(thr, obj, std::strcmp(record->fName, "tHead") == 0 ? "thead" : "tfoot", v);
}

// Where a row stands among its table's or section's rows, or a cell among
// its row's cells; undefined outside one.
int32_t DOM1_RWAttr_long_nth(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                             const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 0;
    if (mode != TOVA_DOM_MODE_READ)
        return TDOMAttr_NotServed(bind, interface_id, record);
    TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    const char* name = record->fName;
    // An option's place is its select's, as the form keeps it.
    if (interface_id == TOVA_DOM1_IF_HTMLOPTIONELEMENT && std::strcmp(name, "index") == 0)
        return TDOMControl_OptionIndex(thr, obj, v);
    TJSValue owner;
    TJSValue_SetNull(&owner);
    if (std::strcmp(name, "rowIndex") == 0) {
        if (!TDOMAttr_NearestAncestor(thr, obj, TOVA_HTML_TAG_TABLE, &owner) && TJSThread_HasMemoryError(thr))
            return 0;
    } else {
        TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, obj);
        TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
        const tova_pix item = TDOMObj_GetItem(thr->fClass, obj);
        const tova_pix parent = doc && item ? TTree_Parent(&doc->fOutline.fTree, item) : tova_pix_nil;
        if (parent && parent != TPageOutline_Root(&doc->fOutline) &&
            !TDOMBind_CreateNodeObj(klass, thr, window, parent, tova_false, -1, &owner))
            return 0;
    }
    if (owner.fKind != JS_PRM_OBJECT) {
        TJSValue_SetUndefined(v);
        return 1;
    }
    const TJSObject parent = TJSObject(owner.fWord1);
    TJSValue list_value;
    const TJSObject list = std::strcmp(name, "cellIndex") == 0
                               ? CellsOf(thr, parent, &list_value)
                               : TDOMBind_SimpleList(klass, thr, parent, 0x0100 + record->fToken, nullptr,
                                                     TOVA_DOM_TRAVERSE_MODE_ROWS, TOVA_DOM1_IF_HTMLCOLLECTION,
                                                     &list_value);
    if (!list)
        return 0;
    int32_t index = -1;
    TJSObject found = 0;
    if (TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_OBJ, &index, nullptr, 0, obj, &found) != TOVA_E_OK)
        return 0;
    if (found)
        TJSValue_SetInt(v, index);
    else
        TJSValue_SetUndefined(v);
    return 1;
}

// A frame's window, null while it shows none.
int32_t DOM1_ROAttr_Window(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord*, TJSValue* v,
                           int32_t mode)
{
    if (!v || mode != TOVA_DOM_MODE_READ)
        return 0;
    TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, obj);
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    TBrowserPane* pane = doc ? TNetDoc_Pane(doc) : nullptr;
    const tova_pix item = TDOMObj_GetItem(thr->fClass, obj);
    TJSValue_SetNull(v);
    for (TBrowserPane* child = pane ? pane->fFirstChild : nullptr; child; child = child->fNextSibling) {
        if (child->fFrameElementPix != item)
            continue;
        TDOMWindowEntry* shown = klass ? TDOMBind_FindOrCreateWindowEntry(klass, child) : nullptr;
        TDOMBind* binding = shown ? TDOMBind_BindingOfWindow(klass, shown) : nullptr;
        if (const TJSObject global = binding ? TDOMBind_GlobalObject(binding) : 0)
            TJSValue_SetObject(v, thr->fClass, global);
        if (shown)
            TDOMBind_WindowEntryReference(klass, shown, -1);
        break;
    }
    return 1;
}

// document.location is its window's; a URL written to it takes the window there.
int32_t DOM1_RWAttr_SimpleObj_location(TJSThread* thr, TDOMBind*, TJSObject obj, TJSValue* v, bool read)
{
    TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, obj);
    TDOMBind* binding = klass && window ? TDOMBind_BindingOfWindow(klass, window) : nullptr;
    const TJSObject global = binding ? TDOMBind_GlobalObject(binding) : 0;
    if (!global)
        return 0;
    const auto member = [&](TJSObject owner, const char* name, TJSValue* io, bool get) {
        const TJSFixed fixed = TJSCore_FixedNew(name, int32_t(std::strlen(name)), kTJSCategory_JS);
        if (!fixed) {
            TJSThread_SetMemoryError(thr);
            return false;
        }
        const bool ok = get ? TJSObject_Get(thr, owner, fixed, io) : TJSObject_Put(thr, owner, fixed, io);
        TJSCore_FixedRelease(fixed);
        return ok;
    };
    if (read)
        return member(global, "location", v, true) ? 1 : 0;
    TJSValue location;
    TJSValue_SetUndefined(&location);
    if (!member(global, "location", &location, true) || location.fKind != JS_PRM_OBJECT)
        return 0;
    return member(TJSObject(location.fWord1), "href", v, false) ? 1 : 0;
}

int32_t DOM1_RWAttr_SimpleObj(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    if (std::strcmp(record->fName, "location") != 0)
        return TDOMAttr_NotServed(bind, interface_id, record);
    return DOM1_RWAttr_SimpleObj_location(thr, bind, obj, v, mode == TOVA_DOM_MODE_READ);
}

// The document's style-sheet list.
int32_t StyleSheets(TJSThread* thr, TJSObject obj, const TDOMAttrRecord* record, TJSValue* v)
{
    const void* sheets = HTMLElement_Find("style", 5);
    return TDOMBind_SimpleList(TDOMBindClass_OfEngine(thr->fClass), thr, obj, 0x0100 + record->fToken, sheets,
                               TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM2_IF_STYLESHEETLIST, v)
               ? 1
               : 0;
}

// The document's collections that are not lists of its elements.
int32_t DOM1_ROAttr_SimpleObj_document(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                       const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v || mode != TOVA_DOM_MODE_READ)
        return 0;
    if (std::strcmp(record->fName, "plugins") == 0)
        return Plugins(thr, bind, obj, record, v);
    if (std::strcmp(record->fName, "styleSheets") == 0)
        return StyleSheets(thr, obj, record, v);
    // A document type's entities and notations are not offered.
    TJSValue_SetNull(v);
    return TDOMAttr_NotServed(bind, interface_id, record);
}

// Which interfaces carry each attribute.
constexpr Bits kOfHref = Only({279, 282, 313, 320});
constexpr Bits kOfSrc = Only({290, 314, 321, 329, 330});
constexpr Bits kOfAlt = Only({290, 314, 317, 320});
constexpr Bits kOfWidth = Only({275, 307, 311, 314, 315, 317, 322, 324, 327, 330});
constexpr Bits kOfHeight = Only({275, 314, 315, 317, 327, 330});
constexpr Bits kOfTarget = Only({272, 279, 282, 286, 313, 320});
constexpr Bits kOfAlign = Only({290, 295, 303, 304, 305, 311, 314, 315, 317, 322, 323, 324, 325, 326, 327, 330});
constexpr Bits kOfBorder = Only({314, 315, 322});
constexpr Bits kOfRel = Only({279, 313});
constexpr Bits kOfHspace = Only({314, 315, 317});
constexpr Bits kOfSpan = Only({327});
constexpr Bits kOfTabIndex = Only({287, 290, 291, 292, 313, 315, 320});
constexpr Bits kOfDisabled = Only({279, 284, 287, 288, 289, 290, 291, 292});
constexpr Bits kOfReadOnly = Only({290, 291});
constexpr Bits kOfMultiple = Only({287});
constexpr Bits kOfIsMap = Only({314});
constexpr Bits kOfNoWrap = Only({327});
constexpr Bits kOfCompact = Only({296, 297, 298, 299, 300});
constexpr Bits kOfDefer = Only({321});
constexpr Bits kOfAction = Only({286});
constexpr Bits kOfBackground = Only({285});
constexpr Bits kOfLowsrc = Only({314});
constexpr Bits kOfHtmlFor = Only({293, 321});
constexpr Bits kOfAccessKey = Only({290, 291, 292, 293, 295, 313, 320});
constexpr Bits kOfLabel = Only({288, 289});
constexpr Bits kOfDocumentLists = Only({275});
constexpr Bits kOfCh = Only({324, 325, 326, 327});
constexpr Bits kOfAcceptCharset = Only({286});
constexpr Bits kOfHttpEquiv = Only({281});
constexpr Bits kOfCols = Only({291, 328});
constexpr Bits kOfSize = Only({287, 290, 309, 310, 311});
constexpr Bits kOfDocumentColours = Only({275});
constexpr Bits kOfBgColours = Only({275, 285, 322, 326, 327});
constexpr Bits kOfElements = Only({286});
constexpr Bits kOfOptions = Only({287});
constexpr Bits kOfAreas = Only({319});
constexpr Bits kOfTBodies = Only({322});
constexpr Bits kOnALink = Only({285});
constexpr Bits kOnAbbr = Only({327});
constexpr Bits kOnAccept = Only({290});
constexpr Bits kOnCharset = Only({279, 313, 321});
constexpr Bits kOnCite = Only({302, 306, 312});
constexpr Bits kOnCode = Only({315, 317});
constexpr Bits kOnCodeType = Only({315});
constexpr Bits kOnContent = Only({281});
constexpr Bits kOnDateTime = Only({312});
constexpr Bits kOnHreflang = Only({279, 313});
constexpr Bits kOnObject = Only({317});
constexpr Bits kOnProfile = Only({278});
constexpr Bits kOnPrompt = Only({283});
constexpr Bits kOnSummary = Only({322});
constexpr Bits kOnVersion = Only({277});
constexpr Bits kOnEnctype = Only({286});
constexpr Bits kOnMedia = Only({279, 284});
constexpr Bits kOnColor = Only({309, 310});
constexpr Bits kOnMarginWidth = Only({329, 330});
constexpr Bits kOnCoords = Only({313, 320});
constexpr Bits kOnClear = Only({308});
constexpr Bits kOnVAlign = Only({324, 325, 326, 327});
constexpr Bits kOnValueType = Only({316});
constexpr Bits kOnNoHref = Only({320});
constexpr Bits kOnNoResize = Only({329});
constexpr Bits kOnNoShade = Only({311});
constexpr Bits kOnSpan = Only({324});
constexpr Bits kOnStart = Only({297});
constexpr Bits kOnLongDesc = Only({314, 329, 330});
constexpr Bits kOnUseMap = Only({290, 314, 315});
constexpr Bits kOnHash = Only({313});
constexpr Bits kOfText = Only({280, 285, 289, 321});
constexpr Bits kOfTables = Only({322});
constexpr Bits kOfRows = Only({326});
constexpr Bits kOfCells = Only({327});
constexpr Bits kOfOptionElements = Only({289});
constexpr Bits kOfFrameHolders = Only({315, 329, 330});
constexpr Bits kOfDocumentTypes = Only({268});

// Records in the tokens of the level-1 vocabulary.
const TDOMAttrRecord kRecords[] = {
    {"id", 0x09, kOfHTMLElements.data(), 89},
    {"className", 0x09, kOfHTMLElements.data(), 35},
    {"title", 0x09, kOfTitle.data(), 207},
    {"lang", 0x09, kOfHTMLElements.data(), 98},
    {"dir", 0x09, kOfHTMLElements.data(), 61},
    {"align", 0x09, kOfAlign.data(), 8},
    {"href", 0x0c, kOfHref.data(), 84},
    {"src", 0x09, kOfSrc.data(), 192},
    {"alt", 0x09, kOfAlt.data(), 11},
    {"width", 0x09, kOfWidth.data(), 217},
    {"height", 0x09, kOfHeight.data(), 81},
    {"target", 0x0c, kOfTarget.data(), 204},
    {"htmlFor", 0x09, kOfHtmlFor.data(), 87},
    {"hspace", 0x11, kOfHspace.data(), 86},
    {"vspace", 0x11, kOfHspace.data(), 216},
    {"colSpan", 0x11, kOfSpan.data(), 42},
    {"rowSpan", 0x11, kOfSpan.data(), 174},
    {"tabIndex", 0x11, kOfTabIndex.data(), 202},
    {"disabled", 1, kOfDisabled.data(), 62},
    {"readOnly", 1, kOfReadOnly.data(), 169},
    {"multiple", 1, kOfMultiple.data(), 114},
    {"isMap", 1, kOfIsMap.data(), 96},
    {"noWrap", 1, kOfNoWrap.data(), 121},
    {"compact", 1, kOfCompact.data(), 45},
    {"defer", 1, kOfDefer.data(), 60},
    {"bgColor", 0x09, kOfBgColours.data(), 19},
    {"border", 0x09, kOfBorder.data(), 21},
    {"rel", 0x09, kOfRel.data(), 171},
    {"action", 0x09, kOfAction.data(), 6},
    {"background", 0x09, kOfBackground.data(), 18},
    {"lowsrc", 0x09, kOfLowsrc.data(), 108},
    {"accessKey", 0x09, kOfAccessKey.data(), 5},
    {"label", 0x09, kOfLabel.data(), 97},
    {"aLink", 0x09, kOnALink.data(), 1},
    {"abbr", 0x09, kOnAbbr.data(), 2},
    {"accept", 0x09, kOnAccept.data(), 3},
    {"axis", 0x09, kOnAbbr.data(), 17},
    {"charset", 0x09, kOnCharset.data(), 30},
    {"cite", 0x09, kOnCite.data(), 34},
    {"code", 0x09, kOnCode.data(), 39},
    {"codeType", 0x09, kOnCodeType.data(), 41},
    {"content", 0x09, kOnContent.data(), 48},
    {"dateTime", 0x09, kOnDateTime.data(), 55},
    {"headers", 0x09, kOnAbbr.data(), 80},
    {"hreflang", 0x09, kOnHreflang.data(), 85},
    {"link", 0x09, kOnALink.data(), 102},
    {"object", 0x09, kOnObject.data(), 127},
    {"profile", 0x09, kOnProfile.data(), 165},
    {"prompt", 0x09, kOnPrompt.data(), 166},
    {"rev", 0x09, kOnHreflang.data(), 172},
    {"scheme", 0x09, kOnContent.data(), 177},
    {"scope", 0x09, kOnAbbr.data(), 178},
    {"standby", 0x09, kOnCodeType.data(), 193},
    {"summary", 0x09, kOnSummary.data(), 197},
    {"vLink", 0x09, kOnALink.data(), 211},
    {"version", 0x09, kOnVersion.data(), 214},
    {"enctype", 0x09, kOnEnctype.data(), 69},
    {"media", 0x09, kOnMedia.data(), 112},
    {"color", 0x09, kOnColor.data(), 43},
    {"face", 0x09, kOnColor.data(), 72},
    {"marginWidth", 0x09, kOnMarginWidth.data(), 110},
    {"marginHeight", 0x09, kOnMarginWidth.data(), 109},
    {"frameBorder", 0x09, kOnMarginWidth.data(), 78},
    {"cellPadding", 0x09, kOnSummary.data(), 24},
    {"cellSpacing", 0x09, kOnSummary.data(), 25},
    {"coords", 0x09, kOnCoords.data(), 52},
    {"clear", 0x09, kOnClear.data(), 36},
    {"method", 0x09, kOnEnctype.data(), 113},
    {"scrolling", 0x09, kOnMarginWidth.data(), 183},
    {"shape", 0x09, kOnCoords.data(), 188},
    {"frame", 0x09, kOnSummary.data(), 77},
    {"rules", 0x09, kOnSummary.data(), 176},
    {"vAlign", 0x09, kOnVAlign.data(), 210},
    {"valueType", 0x09, kOnValueType.data(), 213},
    {"declare", 0x01, kOnCodeType.data(), 56},
    {"noHref", 0x01, kOnNoHref.data(), 118},
    {"noResize", 0x01, kOnNoResize.data(), 119},
    {"noShade", 0x01, kOnNoShade.data(), 120},
    {"span", 0x11, kOnSpan.data(), 190},
    {"start", 0x11, kOnStart.data(), 194},
    {"codeBase", 0x09, kOnCode.data(), 40},
    {"longDesc", 0x09, kOnLongDesc.data(), 107},
    {"useMap", 0x09, kOnUseMap.data(), 209},
    {"hash", 0x09, kOnHash.data(), 79},
    {"host", 0x09, kOnHash.data(), 82},
    {"hostname", 0x09, kOnHash.data(), 83},
    {"pathname", 0x09, kOnHash.data(), 160},
    {"port", 0x09, kOnHash.data(), 162},
    {"protocol", 0x09, kOnHash.data(), 167},
    {"search", 0x09, kOnHash.data(), 184},
    {"all", TOVA_DOM_ATTR_READONLY, kOfDocumentLists.data(), 10},
    {"anchors", TOVA_DOM_ATTR_READONLY, kOfDocumentLists.data(), 12},
    {"applets", TOVA_DOM_ATTR_READONLY, kOfDocumentLists.data(), 13},
    {"embeds", TOVA_DOM_ATTR_READONLY, kOfDocumentLists.data(), 68},
    {"forms", TOVA_DOM_ATTR_READONLY, kOfDocumentLists.data(), 76},
    {"images", TOVA_DOM_ATTR_READONLY, kOfDocumentLists.data(), 90},
    {"links", TOVA_DOM_ATTR_READONLY, kOfDocumentLists.data(), 104},
    {"areas", TOVA_DOM_ATTR_READONLY, kOfAreas.data(), 15},
    {"tBodies", TOVA_DOM_ATTR_READONLY, kOfTBodies.data(), 199},
    {"options", TOVA_DOM_ATTR_READONLY, kOfOptions.data(), 153},
    {"elements", TOVA_DOM_ATTR_READONLY, kOfElements.data(), 67},
    {"children", TOVA_DOM_ATTR_READONLY, kOfHTMLElements.data(), 33},
    {"ch", 0x09, kOfCh.data(), 27},
    {"chOff", 0x09, kOfCh.data(), 28},
    {"acceptCharset", 0x09, kOfAcceptCharset.data(), 4},
    {"httpEquiv", 0x09, kOfHttpEquiv.data(), 88},
    {"cols", 0x09, kOfCols.data(), 44},
    {"size", 0x09, kOfSize.data(), 189},
    {"fgColor", 0x09, kOfDocumentColours.data(), 73},
    {"alinkColor", 0x09, kOfDocumentColours.data(), 9},
    {"linkColor", 0x09, kOfDocumentColours.data(), 103},
    {"vlinkColor", 0x09, kOfDocumentColours.data(), 215},
    // Markup and text.
    {"innerHTML", 0x09, kOfHTMLElements.data(), 93},
    {"innerText", 0x09, kOfHTMLElements.data(), 94},
    {"outerHTML", 0x09, kOfHTMLElements.data(), 154},
    {"outerText", 0x09, kOfHTMLElements.data(), 155},
    {"text", 0x0c, kOfText.data(), 205},
    // Layout geometry.
    {"clientHeight", 0x11, kOfHTMLElements.data(), 37},
    {"clientWidth", 0x11, kOfHTMLElements.data(), 38},
    {"offsetHeight", 0x12, kOfHTMLElements.data(), 128},
    {"offsetLeft", 0x12, kOfHTMLElements.data(), 129},
    {"offsetParent", TOVA_DOM_ATTR_READONLY, kOfHTMLElements.data(), TOVA_DOM1A_offsetParent},
    {"offsetTop", 0x12, kOfHTMLElements.data(), 131},
    {"offsetWidth", 0x12, kOfHTMLElements.data(), 132},
    {"scrollHeight", 0x12, kOfHTMLElements.data(), 179},
    {"scrollLeft", 0x11, kOfHTMLElements.data(), 180},
    {"scrollTop", 0x11, kOfHTMLElements.data(), 181},
    {"scrollWidth", 0x12, kOfHTMLElements.data(), 182},
    // Object-valued attributes and positions.
    {"caption", 0x01, kOfTables.data(), 22},
    {"cellIndex", 0x11, kOfCells.data(), 23},
    {"cells", 0x01, kOfRows.data(), 26},
    {"contentWindow", TOVA_DOM_ATTR_READONLY, kOfFrameHolders.data(), 50},
    {"entities", TOVA_DOM_ATTR_READONLY, kOfDocumentTypes.data(), 70},
    {"location", 0x09, kOfDocumentLists.data(), 106},
    {"notations", TOVA_DOM_ATTR_READONLY, kOfDocumentTypes.data(), 126},
    {"plugins", TOVA_DOM_ATTR_READONLY, kOfDocumentLists.data(), 161},
    {"rowIndex", 0x11, kOfRows.data(), 173},
    {"sectionRowIndex", 0x11, kOfRows.data(), 185},
    {"styleSheets", TOVA_DOM_ATTR_READONLY, kOfDocumentLists.data(), 196},
    {"tFoot", 0x01, kOfTables.data(), 200},
    {"tHead", 0x01, kOfTables.data(), 201},
    {"index", 0x11, kOfOptionElements.data(), 92},
};

int32_t DOM1_MixAttr_DOMString_href(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord*, TJSValue* v, int32_t mode);

// A part of where an anchor leads; a write puts the changed URL back into
// its href.
int32_t DOM1_RWAttr_DOMString_loc(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord* record,
                                  TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    TFixedString link = tova_handle_nil;
    if (TDOMAttr_LinkURL(thr, obj, &link) != 0)
        return 0;
    TFixedString changed = tova_handle_nil;
    int32_t err = TDOMBind_LocationURLPart(thr, record->fName, link, "", v, read ? tova_true : tova_false,
                                           read ? nullptr : &changed);
    (void)TFixedString_Delete(link);
    if (err == 0 && !read) {
        const TDOMFixedText text(changed);
        err = TDOMAttr_SetByToken(thr, obj, TOVA_HTML_ATTR_HREF, text.Text() ? text.Text() : "", text.Length());
    }
    if (changed)
        (void)TFixedString_Delete(changed);
    return err == 0 ? 1 : 0;
}

const TDOMAttrHandler kFamilies[] = {
    DOM1_RWAttr_DOMString_attr,        DOM1_RWAttr_DOMString_cnAttrClass, DOM1_RWAttr_DOMString_title,
    DOM1_RWAttr_DOMString_attr,        DOM1_RWAttr_DOMString_attr_vl,     DOM1_RWAttr_DOMString_attr_vl,
    DOM1_MixAttr_DOMString_href,       DOM1_RWAttr_DOMString_uri,         DOM1_RWAttr_DOMString_attr,
    DOM1_RWAttr_DOMString_long_width,  DOM1_RWAttr_DOMString_long_height, DOM1_MixAttr_DOMString_target,
    DOM1_RWAttr_DOMString_htmlFor,     DOM1_RWAttr_long_attr,             DOM1_RWAttr_long_attr,
    DOM1_RWAttr_long_attr,             DOM1_RWAttr_long_attr,             DOM1_RWAttr_long_attr,
    DOM1_RWAttr_boolean_exist,         DOM1_RWAttr_boolean_exist,         DOM1_RWAttr_boolean_exist,
    DOM1_RWAttr_boolean_exist,         DOM1_RWAttr_boolean_exist,         DOM1_RWAttr_boolean_exist,
    DOM1_RWAttr_boolean_exist,         DOM1_RWAttr_DOMString_attr,        DOM1_RWAttr_DOMString_attr,
    DOM1_RWAttr_DOMString_attr,        DOM1_RWAttr_DOMString_uri,         DOM1_RWAttr_DOMString_uri,
    DOM1_RWAttr_DOMString_uri,         DOM1_RWAttr_DOMString_attr,        DOM1_RWAttr_DOMString_attr,
    DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr_vl, DOM1_RWAttr_DOMString_attr_vl, DOM1_RWAttr_DOMString_attr_vl, DOM1_RWAttr_DOMString_attr_vl, DOM1_RWAttr_DOMString_attr_vl, DOM1_RWAttr_DOMString_attr_vl, DOM1_RWAttr_DOMString_attr_vl, DOM1_RWAttr_DOMString_attr_vl, DOM1_RWAttr_boolean_exist, DOM1_RWAttr_boolean_exist, DOM1_RWAttr_boolean_exist, DOM1_RWAttr_boolean_exist, DOM1_RWAttr_long_attr, DOM1_RWAttr_long_attr, DOM1_RWAttr_DOMString_uri, DOM1_RWAttr_DOMString_uri, DOM1_RWAttr_DOMString_uri, DOM1_RWAttr_DOMString_loc, DOM1_RWAttr_DOMString_loc, DOM1_RWAttr_DOMString_loc, DOM1_RWAttr_DOMString_loc, DOM1_RWAttr_DOMString_loc, DOM1_RWAttr_DOMString_loc, DOM1_RWAttr_DOMString_loc,
    DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList, DOM1_ROAttr_SimpleList,
    DOM1_RWAttr_DOMString_cnAttr, DOM1_RWAttr_DOMString_cnAttr, DOM1_RWAttr_DOMString_cnAttr,
    DOM1_RWAttr_DOMString_cnAttr, DOM1_RWAttr_DOMString_long_attr, DOM1_RWAttr_DOMString_long_unsignedlong_attr,
    DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr, DOM1_RWAttr_DOMString_attr,
    DOM1_RWAttr_DOMString_HTML, DOM1_RWAttr_DOMString_HTML, DOM1_RWAttr_DOMString_HTML, DOM1_RWAttr_DOMString_HTML,
    DOM1_MixAttr_DOMString_text,
    DOM1_RWAttr_long_IE, DOM1_RWAttr_long_IE, DOM1_ROAttr_long_offset, DOM1_ROAttr_long_offset, DOM1_ROAttr_Element,
    DOM1_ROAttr_long_offset, DOM1_ROAttr_long_offset, DOM1_ROAttr_long_offset, DOM1_RWAttr_long_offset,
    DOM1_RWAttr_long_offset, DOM1_ROAttr_long_offset,
    DOM1_RWAttr_HTMLTableCaptionElement, DOM1_RWAttr_long_nth, DOM1_RWAttr_SimpleList, DOM1_ROAttr_Window,
    DOM1_ROAttr_SimpleObj_document, DOM1_RWAttr_SimpleObj, DOM1_ROAttr_SimpleObj_document,
    DOM1_ROAttr_SimpleObj_document, DOM1_RWAttr_long_nth, DOM1_RWAttr_long_nth, DOM1_ROAttr_SimpleObj_document,
    DOM1_RWAttr_HTMLTableSectionElement, DOM1_RWAttr_HTMLTableSectionElement, DOM1_RWAttr_long_nth,
};
static_assert(std::size(kFamilies) == std::size(kRecords));

// An anchor or area answers where it leads; a base its own href against the
// document URL; a link its href against the base.
int32_t DOM1_MixAttr_DOMString_href(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    if (mode != TOVA_DOM_MODE_READ)
        return Apply(thr, obj, {TOVA_HTML_ATTR_HREF, nullptr, Via::kString}, v, false);
    const int32_t kind = InterfaceOf(interface_id);
    if (kind == 313 || kind == 320) {
        TFixedString link = tova_handle_nil;
        if (TDOMAttr_LinkURL(thr, obj, &link) != 0)
            return 0;
        const int32_t err = TDOMBind_LocationURLPart(thr, "href", link, "", v, tova_true, nullptr);
        (void)TFixedString_Delete(link);
        return err == 0 ? 1 : 0;
    }
    return TDOMAttr_URI(thr, obj, TOVA_HTML_ATTR_HREF, v, tova_true, kind == 282 ? tova_true : tova_false) == 0 ? 1
                                                                                                                 : 0;
}

constexpr Bits kOfName = Only({263, 268, 281, 286, 287, 290, 291, 292, 313, 314, 315, 316, 317, 319, 329, 330});

}  // namespace

constexpr uint32_t kTDOM1_NameCarriers[3] = {kOfName[0], kOfName[1], kOfName[2]};

int32_t DOM1_MixAttr_DOMString_name(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    const int32_t kind = InterfaceOf(interface_id);
    const bool read = mode == TOVA_DOM_MODE_READ;
    if (kind == kAttr || kind == kDocumentType) {
        if (!read || !v)
            return 0;
        if (kind == kDocumentType) {
            if (bind && bind->fClass && bind->fClass->fEventHook)
                bind->fClass->fEventHook(bind, kNotServed, uintptr_t(interface_id),
                                         reinterpret_cast<uintptr_t>(record->fName));
            return 0;
        }
        const TJSString s = TDOMAttr_Name(thr, obj);
        if (!s)
            return 0;
        TJSValue_SetString(v, s, TJSString_Length(s));
        return 1;
    }
    return v ? Apply(thr, obj, {TOVA_HTML_ATTR_NAME, nullptr, Via::kString}, v, read) : 1;
}

const TDOMAttrRecord* TDOM1_TableLookup(const TDOMAttrRecord* records, const TDOMAttrHandler* families, size_t count,
                                        const char* name, int32_t length, TDOMAttrHandler* out_handler)
{
    for (size_t i = 0; i < count; ++i) {
        const bool hit = name ? int32_t(std::strlen(records[i].fName)) == length &&
                                    std::memcmp(records[i].fName, name, size_t(length)) == 0
                              : int32_t(i) == length;
        if (hit) {
            *out_handler = families[i];
            return &records[i];
        }
    }
    return nullptr;
}

const TDOMAttrRecord* TDOM1_ReflectLookup(const char* name, int32_t length, TDOMAttrHandler* out_handler)
{
    return TDOM1_TableLookup(kRecords, kFamilies, std::size(kRecords), name, length, out_handler);
}
