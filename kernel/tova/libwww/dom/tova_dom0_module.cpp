// DOM bindings: the level-0 module.
#include "tova/libwww/dom/tova_dom0_module.h"

#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "script/tjs_core.h"
#include "script/tjs_object.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/dom/tova_dom2_module.h"
#include "tova/libwww/dom/tova_dom_class.h"

namespace {

constexpr int32_t kInterfaces = 17;
constexpr const char* kInterfaceNames[kInterfaces] = {
    "Bar",    "History",          "Location", "MimeTypeArray", "MimeType", "Navigator", "Skyloom",
    "PluginArray", "Plugin",     "Screen",   "WindowCollection", "Crypto", "External",  "Window",
    "Event",  "XMLSerializer",    "DOMParser",
};
constexpr auto kDerived = [] {
    std::array<std::array<uint32_t, 1>, kInterfaces> d{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        d[size_t(i)][0] = 1u << i;
    return d;
}();
constexpr auto kInfo = [] {
    std::array<TDOMIfInfo, kInterfaces> info{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        info[size_t(i)] = {0, -1, kDerived[size_t(i)].data()};
    return info;
}();

constexpr const char* kAttrNames[] = {
    "Attr", "Bar", "CDATASection", "CSS2Properties", "CSSStyleDeclaration", "CharacterData", "Comment", "Crypto",
    "CurrentStyle", "DOMImplementation", "DOMParser", "Document", "DocumentFragment", "DocumentType", "Element",
    "Entity", "EntityReference", "Event", "External", "HTMLAnchorElement", "HTMLAppletElement", "HTMLAreaElement",
    "HTMLBRElement", "HTMLBaseElement", "HTMLBaseFontElement", "HTMLBlockquoteElement", "HTMLBodyElement",
    "HTMLButtonElement", "HTMLCollection", "HTMLDListElement", "HTMLDirectoryElement", "HTMLDivElement",
    "HTMLDocument", "HTMLElement", "HTMLEmbedElement", "HTMLFieldSetElement", "HTMLFontElement", "HTMLFormElement",
    "HTMLFrameElement", "HTMLFrameSetElement", "HTMLHRElement", "HTMLHeadElement", "HTMLHeadingElement",
    "HTMLHtmlElement", "HTMLIFrameElement", "HTMLImageElement", "HTMLInputElement", "HTMLIsIndexElement",
    "HTMLLIElement", "HTMLLabelElement", "HTMLLegendElement", "HTMLLinkElement", "HTMLMapElement", "HTMLMenuElement",
    "HTMLMetaElement", "HTMLModElement", "HTMLOListElement", "HTMLObjectElement", "HTMLOptGroupElement",
    "HTMLOptionElement", "HTMLOptionsCollection", "HTMLParagraphElement", "HTMLParamElement", "HTMLPreElement",
    "HTMLQuoteElement", "HTMLScriptElement", "HTMLSelectElement", "HTMLStyleElement", "HTMLTableCaptionElement",
    "HTMLTableCellElement", "HTMLTableColElement", "HTMLTableElement", "HTMLTableRowElement",
    "HTMLTableSectionElement", "HTMLTextAreaElement", "HTMLTitleElement", "HTMLUListElement", "History", "Location",
    "MediaList", "MimeType", "MimeTypeArray", "NamedNodeMap", "Navigator", "Node", "NodeList", "Notation", "Plugin",
    "PluginArray", "ProcessingInstruction", "Screen", "Skyloom", "StyleSheet", "StyleSheetList", "Text", "Window",
    "WindowCollection", "XMLDocument", "XMLSerializer", "appCodeName", "appMinorVersion", "appName", "appVersion",
    "availHeight", "availLeft", "availTop", "availWidth", "browserLanguage", "closed", "colorDepth", "cookieEnabled",
    "cpuClass", "crypto", "current", "defaultStatus", "description", "document", "enabledPlugin", "external",
    "filename", "frameElement", "frames", "hash", "height", "history", "host", "hostname", "href", "innerHeight",
    "innerWidth", "language", "length", "location", "locationbar", "menubar", "mimeTypes", "name", "navigator",
    "next", "onLine", "onblur", "onfocus", "onload", "onunload", "opener", "oscpu", "outerHeight", "outerWidth",
    "pageXOffset", "pageYOffset", "parent", "pathname", "personalbar", "pixelDepth", "platform", "plugins", "port",
    "previous", "product", "productSub", "protocol", "screen", "screenX", "screenY", "scrollX", "scrollY",
    "scrollbars", "search", "self", "skyloom", "status", "statusbar", "suffixes", "systemLanguage", "toolbar", "top",
    "type", "userAgent", "userLanguage", "vendor", "vendorSub", "visible", "width", "window",
};
constexpr int32_t kAttrCount = int32_t(std::size(kAttrNames));
static_assert(kAttrCount == 184);

struct Column {
    uint32_t fFlags;
    int32_t fValueInterface;
    uint32_t fInterfaces;
};
constexpr Column kColumns[kAttrCount] = {
    {0x21, 263, 0x2000}, {0x21, 0, 0x2000}, {0x21, 267, 0x2000}, {0x21, 512, 0x2000}, {0x21, 517, 0x2000},
    {0x21, 262, 0x2000}, {0x21, 266, 0x2000}, {0x21, 11, 0x2000}, {0x21, 513, 0x2000}, {0x21, 256, 0x2000},
    {0x21, 16, 0x2000}, {0x21, 258, 0x2000}, {0x21, 257, 0x2000}, {0x21, 268, 0x2000}, {0x21, 264, 0x2000},
    {0x21, 270, 0x2000}, {0x21, 271, 0x2000}, {0x21, 14, 0x2000}, {0x21, 12, 0x2000}, {0x21, 313, 0x2000},
    {0x21, 317, 0x2000}, {0x21, 320, 0x2000}, {0x21, 308, 0x2000}, {0x21, 282, 0x2000}, {0x21, 309, 0x2000},
    {0x21, 302, 0x2000}, {0x21, 285, 0x2000}, {0x21, 292, 0x2000}, {0x21, 273, 0x2000}, {0x21, 298, 0x2000},
    {0x21, 299, 0x2000}, {0x21, 303, 0x2000}, {0x21, 275, 0x2000}, {0x21, 276, 0x2000}, {0x21, 318, 0x2000},
    {0x21, 294, 0x2000}, {0x21, 310, 0x2000}, {0x21, 286, 0x2000}, {0x21, 329, 0x2000}, {0x21, 328, 0x2000},
    {0x21, 311, 0x2000}, {0x21, 278, 0x2000}, {0x21, 305, 0x2000}, {0x21, 277, 0x2000}, {0x21, 330, 0x2000},
    {0x21, 314, 0x2000}, {0x21, 290, 0x2000}, {0x21, 283, 0x2000}, {0x21, 301, 0x2000}, {0x21, 293, 0x2000},
    {0x21, 295, 0x2000}, {0x21, 279, 0x2000}, {0x21, 319, 0x2000}, {0x21, 300, 0x2000}, {0x21, 281, 0x2000},
    {0x21, 312, 0x2000}, {0x21, 297, 0x2000}, {0x21, 315, 0x2000}, {0x21, 288, 0x2000}, {0x21, 289, 0x2000},
    {0x21, 274, 0x2000}, {0x21, 304, 0x2000}, {0x21, 316, 0x2000}, {0x21, 307, 0x2000}, {0x21, 306, 0x2000},
    {0x21, 321, 0x2000}, {0x21, 287, 0x2000}, {0x21, 284, 0x2000}, {0x21, 323, 0x2000}, {0x21, 327, 0x2000},
    {0x21, 324, 0x2000}, {0x21, 322, 0x2000}, {0x21, 326, 0x2000}, {0x21, 325, 0x2000}, {0x21, 291, 0x2000},
    {0x21, 280, 0x2000}, {0x21, 296, 0x2000}, {0x21, 1, 0x2000}, {0x21, 2, 0x2000}, {0x21, 516, 0x2000},
    {0x21, 4, 0x2000}, {0x21, 3, 0x2000}, {0x21, 261, 0x2000}, {0x21, 5, 0x2000}, {0x21, 259, 0x2000},
    {0x21, 260, 0x2000}, {0x21, 269, 0x2000}, {0x21, 8, 0x2000}, {0x21, 7, 0x2000}, {0x21, 272, 0x2000},
    {0x21, 9, 0x2000}, {0x21, 6, 0x2000}, {0x21, 515, 0x2000}, {0x21, 514, 0x2000}, {0x21, 265, 0x2000},
    {0x21, 13, 0x2000}, {0x21, 10, 0x2000}, {0x21, 331, 0x2000}, {0x21, 15, 0x2000}, {0x0A, -1, 0x20},
    {0x0A, -1, 0x20}, {0x0A, -1, 0x20}, {0x0A, -1, 0x20}, {0x12, -1, 0x200}, {0x12, -1, 0x200}, {0x12, -1, 0x200},
    {0x12, -1, 0x200}, {0x0A, -1, 0x20}, {0x02, -1, 0x2000}, {0x12, -1, 0x200}, {0x02, -1, 0x20}, {0x0A, -1, 0x20},
    {0x01, 11, 0x2000}, {0x0A, -1, 0x2}, {0x09, -1, 0x2000}, {0x0A, -1, 0x110}, {0x02, 275, 0x2000}, {0x02, 8, 0x10},
    {0x01, 12, 0x2000}, {0x0A, -1, 0x100}, {0x02, -1, 0x2000}, {0x02, 10, 0x2000}, {0x09, -1, 0x4}, {0x12, -1, 0x200},
    {0x02, 1, 0x2000}, {0x09, -1, 0x4}, {0x09, -1, 0x4}, {0x09, -1, 0x4}, {0x11, -1, 0x2000}, {0x11, -1, 0x2000},
    {0x0A, -1, 0x20}, {0x12, -1, 0x258A}, {0x09, 2, 0x2000}, {0x02, 0, 0x2000}, {0x02, 0, 0x2000}, {0x02, 3, 0x20},
    {0x0C, -1, 0x2100}, {0x02, 5, 0x2000}, {0x0A, -1, 0x2}, {0x02, -1, 0x20}, {0x01, -1, 0x2000}, {0x01, -1, 0x2000},
    {0x01, -1, 0x2000}, {0x01, -1, 0x2000}, {0x01, 13, 0x2000}, {0x0A, -1, 0x20}, {0x11, -1, 0x2000},
    {0x11, -1, 0x2000}, {0x12, -1, 0x2000}, {0x12, -1, 0x2000}, {0x02, 13, 0x2000}, {0x09, -1, 0x4},
    {0x02, 0, 0x2000}, {0x12, -1, 0x200}, {0x0A, -1, 0x20}, {0x02, 7, 0x20}, {0x09, -1, 0x4}, {0x0A, -1, 0x2},
    {0x0A, -1, 0x20}, {0x0A, -1, 0x20}, {0x09, -1, 0x4}, {0x02, 9, 0x2000}, {0x11, -1, 0x2000}, {0x11, -1, 0x2000},
    {0x11, -1, 0x2000}, {0x11, -1, 0x2000}, {0x02, 0, 0x2000}, {0x09, -1, 0x4}, {0x02, 13, 0x2000}, {0x02, 6, 0x2000},
    {0x09, -1, 0x2000}, {0x02, 0, 0x2000}, {0x0A, -1, 0x10}, {0x0A, -1, 0x20}, {0x02, 0, 0x2000}, {0x02, 13, 0x2000},
    {0x0A, -1, 0x10}, {0x0A, -1, 0x20}, {0x0A, -1, 0x20}, {0x0A, -1, 0x20}, {0x0A, -1, 0x20}, {0x02, -1, 0x1},
    {0x12, -1, 0x200}, {0x02, 13, 0x2000},
};

template <size_t... I>
constexpr auto AttrTable(std::index_sequence<I...>)
{
    const TDOM0AttrToken rows[] = {
        {{0, 0, 0, int16_t(I), 0}, kColumns[I].fFlags, kColumns[I].fValueInterface, kColumns[I].fInterfaces}...};
    return TToken_Generate<79, TToken_PoolBytes(kAttrNames), false>(kAttrNames, rows);
}
constexpr auto kAttrTable = AttrTable(std::make_index_sequence<size_t(kAttrCount)>());

constexpr auto kAttrRecords = [] {
    std::array<TDOMAttrRecord, kAttrCount> r{};
    for (int32_t i = 0; i < kAttrCount; ++i)
        r[size_t(i)] = {kAttrNames[i], kAttrTable.fEntries[i].fFlags, &kAttrTable.fEntries[i].fInterfaces, i};
    return r;
}();

constexpr int32_t kClassFlags = 0x21;

// The family of each attribute name.
struct Family {
    TDOMAttrHandler fHandler;
    const char* fNames[16];
};
const Family kFamilies[] = {
    {DOM0_ROAttr_DOMString_cfg,
     {"appCodeName", "appMinorVersion", "appName", "appVersion", "browserLanguage", "cpuClass", "language", "oscpu",
      "platform", "product", "productSub", "systemLanguage", "userLanguage", "vendor", "vendorSub"}},
    {DOM0_ROAttr_DOMString, {"description", "filename", "suffixes", "type", "userAgent"}},
    {DOM0_ROAttr_Plugin, {"enabledPlugin"}},
    {DOM0_ROAttr_HTMLElement, {"frameElement"}},
    {DOM0_ROAttr_DOMString_history, {"current", "next", "previous"}},
    {DOM0_MixAttr_DOMString, {"name"}},
    {DOM0_ROAttr_SimpleList, {"frames", "mimeTypes", "plugins"}},
    {DOM0_ROAttr_SimpleObj,
     {"document", "history", "locationbar", "menubar", "navigator", "personalbar", "screen", "scrollbars", "skyloom", "statusbar",
      "toolbar"}},
    {DOM0_RWAttr_SimpleObj, {"location"}},
    {DOM0_RWAttr_DOMString_url, {"hash", "host", "hostname", "href", "pathname", "port", "protocol", "search"}},
    {DOM0_ROAttr_Window, {"parent", "self", "top", "window"}},
    {DOM0_RWAttr_Window, {"opener"}},
    {DOM0_ROAttr_boolean, {"closed", "visible"}},
    {DOM0_ROAttr_boolean_cfg, {"cookieEnabled", "onLine"}},
    {DOM0_ROAttr_long, {"pageXOffset", "pageYOffset"}},
    {DOM0_RWAttr_long,
     {"innerHeight", "innerWidth", "outerHeight", "outerWidth", "screenX", "screenY", "scrollX", "scrollY"}},
    {DOM0_ROAttr_long_cfg,
     {"availHeight", "availLeft", "availTop", "availWidth", "colorDepth", "height", "pixelDepth", "width"}},
    {DOM0_ROAttr_unsignedlong, {"length"}},
    {DOM0_RWAttr_DOMString, {"defaultStatus", "status"}},
    {DOM0_RWAttr_DOMFunction_script, {"onblur", "onfocus", "onload", "onunload"}},
    {DOM0_RWAttr_Crypto, {"crypto"}},
    {DOM0_RWAttr_External, {"external"}},
};

// The parser and the serializer are constructors of instances, not class objects.
TDOMAttrHandler HandlerOf(int32_t id)
{
    const char* name = kAttrNames[id];
    if (kAttrTable.fEntries[id].fFlags == kClassFlags)
        return std::strcmp(name, "DOMParser") == 0 || std::strcmp(name, "XMLSerializer") == 0
                   ? DOM0_RWAttr_DOMConstructor
                   : DOM0_RWAttr_DOMClass;
    for (const Family& family : kFamilies)
        for (const char* member : family.fNames)
            if (member && std::strcmp(member, name) == 0)
                return family.fHandler;
    return nullptr;
}
const auto kHandlers = [] {
    std::array<TDOMAttrHandler, kAttrCount> h{};
    for (int32_t i = 0; i < kAttrCount; ++i)
        h[size_t(i)] = HandlerOf(i);
    return h;
}();

const TDOMAttrRecord* AttrLookup(const TDOMIfModule*, const char* name, int32_t length, TDOMAttrHandler* out_handler)
{
    const int32_t id = DOMIF_LookupIndex(DOM0_FindAttrToken, name, length, kAttrCount);
    if (id < 0)
        return nullptr;
    *out_handler = kHandlers[size_t(id)];
    return &kAttrRecords[size_t(id)];
}

TDOMBindClass* ClassOf(TJSThread* thr) { return TDOMBindClass_OfEngine(thr->fClass); }

// The navigator's texts by their slots in the binding class.
constexpr const char* kNavigatorNames[TOVA_DOM0_NAVIGATOR_LAST + 1] = {
    "userAgent", "appCodeName", "appName",         "appVersion",     "appMinorVersion", "oscpu",
    "cpuClass",  "platform",    "language",        "browserLanguage", "systemLanguage", "userLanguage",
    "vendor",    "vendorSub",   "product",         "productSub",
};

}  // namespace

const TDOMIfModule kTDOM0Module = {DOM0_MethodLookup, AttrLookup, DOMNameTable_TestBit, kInfo.data(), kInterfaces,
                                   kInterfaceNames};

const TDOM0AttrToken* DOM0_FindAttrToken(const char* name, int32_t length)
{
    return kAttrTable.EntryOf(kAttrTable.FindSS(name, length));
}

int32_t DOM0_ValueInterface(const TDOMAttrRecord* record) { return kAttrTable.fEntries[record->fToken].fValueInterface; }

int32_t DOM0_NavigatorSlot(const char* name)
{
    for (int32_t slot = 0; slot <= TOVA_DOM0_NAVIGATOR_LAST; ++slot)
        if (std::strcmp(kNavigatorNames[slot], name) == 0)
            return slot;
    return -1;
}

int32_t DOM0_RWAttr_DOMClass(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord* record,
                             TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamilyOnly(thr, "DOM0_RWAttr_DOMClass");
    if (!v)
        return 1;
    if (mode != TOVA_DOM_MODE_READ) {
        const TJSFixed name = TJSCore_FixedNew(record->fName, int32_t(std::strlen(record->fName)), kTJSCategory_JS);
        if (!name) {
            TJSThread_SetMemoryError(thr);
            return 0;
        }
        const bool put = TJSObjObj_Put(thr, obj, name, v, 0);
        TJSCore_FixedRelease(name);
        return put ? 1 : 0;
    }
    const int32_t interface_id = kAttrTable.fEntries[record->fToken].fValueInterface;
    const TDOMBindClass* bind_class = ClassOf(thr);
    if (bind_class && (bind_class->fFlags & TOVA_DOM_CLASS_NO_STYLE_CLASSES) &&
        interface_id >= TOVA_DOM2_IF_CSS2PROPERTIES && interface_id <= TOVA_DOM2_IF_CSSSTYLEDECLARATION) {
        // Not found, as a name of no row: a bare read of it is a reference error.
        TJSValue_SetUndefined(v);
        return 0;
    }
    const TJSObject klass = TDOMClass_ClassObject(ClassOf(thr), thr, TDOMObj_GetWindowPix(thr->fClass, obj), interface_id);
    if (!klass)
        return 0;
    TJSValue_SetObject(v, thr->fClass, klass);
    return 1;
}

int32_t DOM0_ROAttr_boolean(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                            const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!TDOMAttr_BeginRead(thr, interface_id, record, "DOM0_ROAttr_boolean", v, mode))
        return 0;
    if (std::strcmp(record->fName, "closed") != 0)
        return TDOMAttr_NotServed(bind, interface_id, record);
    const TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, obj);
    TJSValue_SetBool(v, !window || (window->fFlags & TOVA_DOM_WINDOW_GONE));
    return 1;
}
