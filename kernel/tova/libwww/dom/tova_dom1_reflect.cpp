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
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom2_module.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "script/tjs_object.h"
#include "script/tjs_core.h"

namespace {

constexpr int32_t kNotServed = 3;
constexpr uint32_t kOptionCompatibility = 0x4;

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

}  // namespace

int32_t DOM1_RWAttr_DOMString_attr(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                   const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    if (DOMIF_Level1(interface_id) == TOVA_DOM1_IF_HTMLDOCUMENT)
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
    const Mirror m = DOMIF_Level1(interface_id) == 291 ? Mirror{TOVA_HTML_ATTR_COLS, nullptr, Via::kInteger}
                                                      : Mirror{TOVA_HTML_ATTR_UNKNOWN, "cols", Via::kByName};
    return Apply(thr, obj, m, v, mode == TOVA_DOM_MODE_READ);
}

// A font's or rule's size is a text, a control's a number.
int32_t DOM1_RWAttr_DOMString_long_unsignedlong_attr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                                     const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const int32_t kind = DOMIF_Level1(interface_id);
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
    if (DOMIF_Level1(interface_id) == TOVA_DOM1_IF_HTMLSCRIPTELEMENT) {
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
    if (DOMIF_Level1(interface_id) == TOVA_DOM1_IF_HTMLDOCUMENT) {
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

int32_t DOM1_RWAttr_DOMString_uri(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                  const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    const char* name = record->fName;
    if (std::strcmp(name, "src") == 0) {
        const Via via = DOMIF_Level1(interface_id) == TOVA_DOM1_IF_HTMLSCRIPTELEMENT ? Via::kString : Via::kURI;
        return Apply(thr, obj, {TOVA_HTML_ATTR_SRC, nullptr, via}, v, read);
    }
    if (std::strcmp(name, "background") == 0)
        return Apply(thr, obj, {TOVA_HTML_ATTR_BACKGROUND, nullptr, Via::kURI}, v, read);
    if (std::strcmp(name, "action") == 0)
        return Apply(thr, obj, {TOVA_HTML_ATTR_ACTION, nullptr, Via::kString}, v, read);
    // The BREK08-2nd tables spell the row lowSrc.
    if (std::strcmp(name, "lowsrc") == 0 || std::strcmp(name, "lowSrc") == 0)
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
    if (DOMIF_Level1(interface_id) == 272) {
        if (mode == TOVA_DOM_MODE_READ && bind && bind->fClass && bind->fClass->fEventHook)
            bind->fClass->fEventHook(bind, kNotServed, uintptr_t(interface_id), reinterpret_cast<uintptr_t>(record->fName));
        return 0;
    }
    return v ? Apply(thr, obj, {TOVA_HTML_ATTR_TARGET, nullptr, Via::kString}, v, mode == TOVA_DOM_MODE_READ) : 1;
}

namespace {

// An image's size is its laid-out size once it has one; other elements
// answer the attribute text.
int32_t WidthOrHeight(TJSThread* thr, TJSObject obj, int32_t interface_id, TJSValue* v, int32_t mode, bool width)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    const int32_t token = width ? TOVA_HTML_ATTR_WIDTH : TOVA_HTML_ATTR_HEIGHT;
    const int32_t kind = DOMIF_Level1(interface_id);
    if (kind == TOVA_DOM1_IF_HTMLDOCUMENT)
        return read ? TDOM1_DocumentSize(thr, obj, width, v) : 0;
    if (kind == TOVA_DOM1_IF_HTMLIMAGEELEMENT) {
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

}  // namespace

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

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

int32_t DOM1_RWAttr_SimpleList(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                               const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 0;
    if (mode != TOVA_DOM_MODE_READ)
        return TDOMAttr_NotServed(bind, interface_id, record);
    return CellsOf(thr, obj, v) ? 1 : 0;
}

namespace {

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

}  // namespace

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
        TPageOutline* outline = doc ? &doc->fOutline : nullptr;
        const tova_pix parent = outline && item ? TTree_Parent(&outline->fTree, item) : tova_pix_nil;
        // The holders of the nodes out of the page are nobody's parent.
        const bool none = !parent || parent == TPageOutline_Root(outline) || parent == outline->fUnchainRoot ||
                          parent == outline->fDeleteRoot;
        if (!none && !TDOMBind_CreateNodeObj(klass, thr, window, parent, tova_false, -1, &owner))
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

// A frame's window, null while it shows none: the window its window names
// it by.
int32_t DOM1_ROAttr_Window(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord*, TJSValue* v,
                           int32_t mode)
{
    if (!v || mode != TOVA_DOM_MODE_READ)
        return 0;
    return TDOMNamed_FrameWindow(thr, obj, v) == TOVA_E_OK ? 1 : 0;
}

namespace {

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
        const bool ok = get ? TJSObject_GetProperty(thr, owner, fixed, io) : TJSObject_PutProperty(thr, owner, fixed, io);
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

}  // namespace

int32_t DOM1_RWAttr_SimpleObj(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    if (std::strcmp(record->fName, "location") != 0)
        return TDOMAttr_NotServed(bind, interface_id, record);
    return DOM1_RWAttr_SimpleObj_location(thr, bind, obj, v, mode == TOVA_DOM_MODE_READ);
}

namespace {

// The document's style-sheet list.
int32_t StyleSheets(TJSThread* thr, TJSObject obj, const TDOMAttrRecord* record, TJSValue* v)
{
    const void* sheets = HTMLElement_Find("style", 5);
    return TDOMBind_SimpleList(TDOMBindClass_OfEngine(thr->fClass), thr, obj, 0x0100 + record->fToken, sheets,
                               TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM2_IF_STYLESHEETLIST, v)
               ? 1
               : 0;
}

}  // namespace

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
        const TFixedStringNilText text(changed);
        err = TDOMAttr_SetByToken(thr, obj, TOVA_HTML_ATTR_HREF, text.Text() ? text.Text() : "", text.Length());
    }
    if (changed)
        (void)TFixedString_Delete(changed);
    return err == 0 ? 1 : 0;
}

// An anchor or area answers where it leads; a base its own href against the
// document URL; a link its href against the base.
int32_t DOM1_MixAttr_DOMString_href(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    if (mode != TOVA_DOM_MODE_READ)
        return Apply(thr, obj, {TOVA_HTML_ATTR_HREF, nullptr, Via::kString}, v, false);
    const int32_t kind = DOMIF_Level1(interface_id);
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

int32_t DOM1_MixAttr_DOMString_name(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    const int32_t kind = DOMIF_Level1(interface_id);
    const bool read = mode == TOVA_DOM_MODE_READ;
    if (kind == TOVA_DOM1_IF_ATTR || kind == TOVA_DOM1_IF_DOCUMENTTYPE) {
        if (!read || !v)
            return 0;
        if (kind == TOVA_DOM1_IF_DOCUMENTTYPE) {
            if (bind && bind->fClass && bind->fClass->fEventHook)
                bind->fClass->fEventHook(bind, kNotServed, uintptr_t(interface_id),
                                         reinterpret_cast<uintptr_t>(record->fName));
            return 0;
        }
        const TJSString s = TDOMAttr_Name(thr, obj);
        if (!s)
            return 0;
        TJSValue_SetString(v, s, TJSList_Length(s));
        return 1;
    }
    return v ? Apply(thr, obj, {TOVA_HTML_ATTR_NAME, nullptr, Via::kString}, v, read) : 1;
}
