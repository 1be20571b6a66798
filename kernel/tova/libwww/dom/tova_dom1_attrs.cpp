// DOM bindings: the level-1 module's attribute records.
#include "tova/libwww/dom/tova_dom1_attrs.h"

#include <array>
#include <iterator>
#include <string_view>

#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libwww/dom/tova_dom1_controls.h"
#include "tova/libwww/dom/tova_dom1_geometry.h"
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/dom/tova_dom1_reflect.h"
#include "tova/libwww/dom/tova_dom2_module.h"

namespace {

// Turns the name of a level-1 DOM attribute into a constant record and the one handler that serves
// it. Tables run side by side over this sorted list of names: a name's index finds its row in
// kRows, its interface bits in kSets and its record in kRecords. The row picks a family, whose
// entry in kFamilies gives the routine to run and the name to trace. A caller gets record and
// handler from TDOM1_AttrLookup; the handler, Serve, then goes back from record to row, family and
// routine. A new name therefore needs a row at the same index.
constexpr const char* kAttrNames[] = {
    "URL", "aLink", "abbr", "accept", "acceptCharset", "accessKey", "action", "activeElement", "align", "alinkColor",
    "all", "alt", "anchors", "applets", "archive", "areas", "attributes", "axis", "background", "bgColor", "body",
    "border", "caption", "cellIndex", "cellPadding", "cellSpacing", "cells", "ch", "chOff", "characterSet", "charset",
    "checked", "childNodes", "children", "cite", "className", "clear", "clientHeight", "clientWidth", "code",
    "codeBase", "codeType", "colSpan", "color", "cols", "compact", "compatMode", "complete", "content",
    "contentDocument", "contentWindow", "cookie", "coords", "currentStyle", "data", "dateTime", "declare",
    "defaultChecked", "defaultSelected", "defaultValue", "defer", "dir", "disabled", "doctype", "document",
    "documentElement", "domain", "elements", "embeds", "enctype", "entities", "event", "face", "fgColor",
    "firstChild", "form", "forms", "frame", "frameBorder", "hash", "headers", "height", "host", "hostname", "href",
    "hreflang", "hspace", "htmlFor", "httpEquiv", "id", "images", "implementation", "index", "innerHTML", "innerText",
    "internalSubset", "isMap", "label", "lang", "lastChild", "lastModified", "length", "link", "linkColor", "links",
    "localName", "location", "longDesc", "lowsrc", "marginHeight", "marginWidth", "maxLength", "media", "method",
    "multiple", "name", "namespaceURI", "nextSibling", "noHref", "noResize", "noShade", "noWrap", "nodeName",
    "nodeType", "nodeValue", "notationName", "notations", "object", "offsetHeight", "offsetLeft", "offsetParent",
    "offsetTop", "offsetWidth", "onblur", "onchange", "onclick", "oncontextmenu", "ondblclick", "onfocus",
    "onkeydown", "onkeypress", "onkeyup", "onload", "onmousedown", "onmousemove", "onmouseout", "onmouseover",
    "onmouseup", "onmousewheel", "onreset", "onselect", "onsubmit", "onunload", "options", "outerHTML", "outerText",
    "ownerDocument", "ownerElement", "parentElement", "parentNode", "pathname", "plugins", "port", "prefix",
    "previousSibling", "profile", "prompt", "protocol", "publicId", "readOnly", "referrer", "rel", "rev", "rowIndex",
    "rowSpan", "rows", "rules", "scheme", "scope", "scrollHeight", "scrollLeft", "scrollTop", "scrollWidth",
    "scrolling", "search", "sectionRowIndex", "selected", "selectedIndex", "shape", "size", "span", "specified",
    "src", "standby", "start", "style", "styleSheets", "summary", "systemId", "tBodies", "tFoot", "tHead", "tabIndex",
    "tagName", "target", "text", "textContent", "title", "type", "useMap", "vAlign", "vLink", "value", "valueType",
    "version", "vlinkColor", "vspace", "width",
};
// Taken from the list itself, so loops and table sizes follow when a name is added.
constexpr int32_t kAttrCount = int32_t(std::size(kAttrNames));
// The header states the number separately, for users who cannot see the list. The last index is
// 217, so it has to say 218; adding a name means changing it there too.
static_assert(kAttrCount == TOVA_DOM1_ATTR_COUNT);

// Where a name stands in the vocabulary. Not a constant for a name that is
// none of it, so that a misspelt name below does not build.
inline int32_t NotAnAttribute() { return -1; }
// Binary search over kAttrNames, used while the tables are built at compile time. For "dir" it
// probes 109 (marginHeight), 54 (data), 82 (host), 68 (embeds) and then 61, the match. It relies
// on the order asserted below.
constexpr int32_t IndexOf(std::string_view name)
{
    // The name, if present, is in the half-open range from low up to but not including high. Each
    // round either returns or shrinks that range, so the loop ends.
    int32_t low = 0;
    int32_t high = kAttrCount;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        // Made a string_view so that == and < compare characters; on the bare pointers they would
        // compare addresses.
        const std::string_view at = kAttrNames[middle];
        if (at == name)
            return middle;
        // The probe itself is ruled out in both branches: low moves past it, and high, being
        // exclusive, stops at it.
        if (at < name)
            low = middle + 1;
        else
            high = middle;
    }
    // Reached when the range is empty. In a constant expression the call to a function that is not
    // constexpr is an error, which stops the build at the misspelt name.
    return NotAnAttribute();
}
// Keeps the list strictly ascending, which also rules out a name that stands twice. The order is
// by character code, not by dictionary: capitals come before small letters, so "URL" is first and
// "noWrap" precedes "nodeName".
static_assert([] {
    // Starts at 1 because each name is compared with the one before it.
    for (int32_t i = 1; i < kAttrCount; ++i)
        if (!(std::string_view(kAttrNames[i - 1]) < std::string_view(kAttrNames[i])))
            return false;
    return true;
}());

// The level-0 interfaces that level-1 attributes yield.
constexpr int32_t kLocation = 2;
// The result of "plugins". Like the other two level-0 ids it lies below 256, where the ids that
// kSets has bits for begin, so it can stand as a result in kRows but not as an interface in
// kFurther.
constexpr int32_t kPluginArray = 7;
// The result of "contentWindow", the one attribute in the ROAttr_Window family.
constexpr int32_t kWindow = 13;

// The value of each enumerator is an index into kFamilies, so the two lists must keep the same
// order. A row in kRows names its family by enumerator, which lets families be inserted without
// renumbering the rows.
enum class F : uint8_t {
    // Serves "rows" alone. A name has one record and so one family, whichever interface it is
    // asked of; "rows" is carried by 291, 322, 325 and 328, and the routine is handed the
    // interface id with each call.
    MixAttr_DOMString_HTMLCollection_long_rows,
    MixAttr_DOMString_href,
    MixAttr_DOMString_name,
    MixAttr_DOMString_target,
    MixAttr_DOMString_text,
    MixAttr_DOMString_type,
    ROAttr_DOMString,
    ROAttr_DOMString_attr,
    ROAttr_DOMString_nodeName,
    ROAttr_DOMString_tagName,
    ROAttr_DOMString_url,
    ROAttr_Document,
    ROAttr_Element,
    ROAttr_HTMLFormElement,
    // "offsetParent" belongs here by name and trace, but its row puts the routine of
    // ROAttr_Element in place of this family's own.
    ROAttr_Node,
    // "attributes", "childNodes", "entities", "notations" and "plugins" bring a routine of their
    // own in kRows; the other lists, such as "forms" and "links", run the family's.
    ROAttr_SimpleList,
    ROAttr_SimpleObj,
    ROAttr_Window,
    ROAttr_boolean,
    ROAttr_long_offset,
    // Serves "length" alone, for every interface that carries it, from node lists (260) to forms
    // (286) and 287.
    ROAttr_long_unsignedlong,
    ROAttr_unsignedshort,
    RWAttr_DOMString,
    RWAttr_DOMString_HTML,
    RWAttr_DOMString_attr,
    RWAttr_DOMString_attr_vl,
    // This one, ChOff, Charset and Http are four families by name that run the same routine,
    // DOM1_RWAttr_DOMString_cnAttr. Keeping them apart here gives each its own name in the trace.
    // The class family has a separate routine.
    RWAttr_DOMString_cnAttrCh,
    RWAttr_DOMString_cnAttrChOff,
    RWAttr_DOMString_cnAttrCharset,
    RWAttr_DOMString_cnAttrClass,
    RWAttr_DOMString_cnAttrHttp,
    RWAttr_DOMString_data,
    RWAttr_DOMString_defaultValue,
    RWAttr_DOMString_htmlFor,
    RWAttr_DOMString_loc,
    RWAttr_DOMString_long_attr,
    RWAttr_DOMString_long_height,
    RWAttr_DOMString_long_unsignedlong_attr,
    RWAttr_DOMString_long_value,
    RWAttr_DOMString_long_width,
    // Runs the routine of the data family; only the name that is traced and reported differs.
    RWAttr_DOMString_nodeValue,
    RWAttr_DOMString_title,
    RWAttr_DOMString_uri,
    RWAttr_HTMLElement,
    RWAttr_HTMLTableCaptionElement,
    RWAttr_HTMLTableSectionElement,
    RWAttr_SimpleList,
    RWAttr_SimpleObj,
    // The family of the twenty on... names, indexes 133 to 152. Their rows give no result
    // interface, so TDOM1_ResultInterface answers -1 for them.
    RWAttr_SimpleObj_script,
    RWAttr_boolean,
    // Used by "disabled" alone and served by the routine of RWAttr_boolean_exist, under its own
    // name.
    RWAttr_boolean_disabled,
    RWAttr_boolean_exist,
    RWAttr_long,
    RWAttr_long_IE,
    RWAttr_long_attr,
    RWAttr_long_nth,
    // The assertion after kFamilies takes this as the last enumerator. If another is added below
    // it, the assertion has to name that one instead.
    RWAttr_long_offset,
};
// What the attributes of one family share: a routine, and the names it goes by. Entries are found
// by position through the value of F, since an entry does not hold its enumerator.
struct Family {
    // The routine for the whole family, passed over when the attribute's row has one of its own.
    TDOMAttrHandler fRoutine;
    // Reported by TDOM1_FamilyName, and traced as well while fTrace is null. It names the family
    // and not always the routine: the nodeValue entry runs DOM1_RWAttr_DOMString_data.
    const char* fName;
    // DOM1_ROAttr_Window has always called itself DOM1_ROAttr_boolean.
    const char* fTrace = nullptr;
};
// Where two names share a routine, the routine tells them apart by the record.
const Family kFamilies[] = {
    {DOM1_MixAttr_DOMString_HTMLCollection_long_rows, "DOM1_MixAttr_DOMString_HTMLCollection_long_rows"},
    {DOM1_MixAttr_DOMString_href, "DOM1_MixAttr_DOMString_href"},
    {DOM1_MixAttr_DOMString_name, "DOM1_MixAttr_DOMString_name"},
    {DOM1_MixAttr_DOMString_target, "DOM1_MixAttr_DOMString_target"},
    {DOM1_MixAttr_DOMString_text, "DOM1_MixAttr_DOMString_text"},
    {DOM1_MixAttr_DOMString_type, "DOM1_MixAttr_DOMString_type"},
    {DOM1_ROAttr_DOMString, "DOM1_ROAttr_DOMString"},
    {DOM1_ROAttr_DOMString_attr, "DOM1_ROAttr_DOMString_attr"},
    {DOM1_ROAttr_DOMString_nodeName, "DOM1_ROAttr_DOMString_nodeName"},
    {DOM1_ROAttr_DOMString_tagName, "DOM1_ROAttr_DOMString_tagName"},
    {DOM1_ROAttr_DOMString_url, "DOM1_ROAttr_DOMString_url"},
    {DOM1_ROAttr_Document, "DOM1_ROAttr_Document"},
    {DOM1_ROAttr_Element, "DOM1_ROAttr_Element"},
    {DOM1_ROAttr_HTMLFormElement, "DOM1_ROAttr_HTMLFormElement"},
    {DOM1_ROAttr_Node, "DOM1_ROAttr_Node"},
    {DOM1_ROAttr_SimpleList, "DOM1_ROAttr_SimpleList"},
    {DOM1_ROAttr_SimpleObj, "DOM1_ROAttr_SimpleObj"},
    {DOM1_ROAttr_Window, "DOM1_ROAttr_Window", "DOM1_ROAttr_boolean"},
    {DOM1_ROAttr_boolean, "DOM1_ROAttr_boolean"},
    {DOM1_ROAttr_long_offset, "DOM1_ROAttr_long_offset"},
    {DOM1_ROAttr_long_unsignedlong, "DOM1_ROAttr_long_unsignedlong"},
    {DOM1_ROAttr_unsignedshort, "DOM1_ROAttr_unsignedshort"},
    {DOM1_RWAttr_DOMString, "DOM1_RWAttr_DOMString"},
    {DOM1_RWAttr_DOMString_HTML, "DOM1_RWAttr_DOMString_HTML"},
    {DOM1_RWAttr_DOMString_attr, "DOM1_RWAttr_DOMString_attr"},
    {DOM1_RWAttr_DOMString_attr_vl, "DOM1_RWAttr_DOMString_attr_vl"},
    {DOM1_RWAttr_DOMString_cnAttr, "DOM1_RWAttr_DOMString_cnAttrCh"},
    {DOM1_RWAttr_DOMString_cnAttr, "DOM1_RWAttr_DOMString_cnAttrChOff"},
    {DOM1_RWAttr_DOMString_cnAttr, "DOM1_RWAttr_DOMString_cnAttrCharset"},
    {DOM1_RWAttr_DOMString_cnAttrClass, "DOM1_RWAttr_DOMString_cnAttrClass"},
    {DOM1_RWAttr_DOMString_cnAttr, "DOM1_RWAttr_DOMString_cnAttrHttp"},
    {DOM1_RWAttr_DOMString_data, "DOM1_RWAttr_DOMString_data"},
    {DOM1_RWAttr_DOMString_defaultValue, "DOM1_RWAttr_DOMString_defaultValue"},
    {DOM1_RWAttr_DOMString_htmlFor, "DOM1_RWAttr_DOMString_htmlFor"},
    {DOM1_RWAttr_DOMString_loc, "DOM1_RWAttr_DOMString_loc"},
    {DOM1_RWAttr_DOMString_long_attr, "DOM1_RWAttr_DOMString_long_attr"},
    {DOM1_RWAttr_DOMString_long_height, "DOM1_RWAttr_DOMString_long_height"},
    {DOM1_RWAttr_DOMString_long_unsignedlong_attr, "DOM1_RWAttr_DOMString_long_unsignedlong_attr"},
    {DOM1_RWAttr_DOMString_long_value, "DOM1_RWAttr_DOMString_long_value"},
    {DOM1_RWAttr_DOMString_long_width, "DOM1_RWAttr_DOMString_long_width"},
    {DOM1_RWAttr_DOMString_data, "DOM1_RWAttr_DOMString_nodeValue"},
    {DOM1_RWAttr_DOMString_title, "DOM1_RWAttr_DOMString_title"},
    {DOM1_RWAttr_DOMString_uri, "DOM1_RWAttr_DOMString_uri"},
    {DOM1_RWAttr_HTMLElement, "DOM1_RWAttr_HTMLElement"},
    {DOM1_RWAttr_HTMLTableCaptionElement, "DOM1_RWAttr_HTMLTableCaptionElement"},
    {DOM1_RWAttr_HTMLTableSectionElement, "DOM1_RWAttr_HTMLTableSectionElement"},
    {DOM1_RWAttr_SimpleList, "DOM1_RWAttr_SimpleList"},
    {DOM1_RWAttr_SimpleObj, "DOM1_RWAttr_SimpleObj"},
    {DOM1_RWAttr_SimpleObj_script, "DOM1_RWAttr_SimpleObj_script"},
    {DOM1_RWAttr_boolean, "DOM1_RWAttr_boolean"},
    {DOM1_RWAttr_boolean_exist, "DOM1_RWAttr_boolean_disabled"},
    {DOM1_RWAttr_boolean_exist, "DOM1_RWAttr_boolean_exist"},
    {DOM1_RWAttr_long, "DOM1_RWAttr_long"},
    {DOM1_RWAttr_long_IE, "DOM1_RWAttr_long_IE"},
    {DOM1_RWAttr_long_attr, "DOM1_RWAttr_long_attr"},
    {DOM1_RWAttr_long_nth, "DOM1_RWAttr_long_nth"},
    {DOM1_RWAttr_long_offset, "DOM1_RWAttr_long_offset"},
};
// Compares the number of entries only. Two entries in swapped places would still build, and each
// family would then run the other's routine, so check the order by eye when adding one.
static_assert(std::size(kFamilies) == size_t(F::RWAttr_long_offset) + 1);

// What is particular to one attribute. The name is not stored; a row belongs to the name at the
// same index in kAttrNames, and the record's token leads back to it.
struct Row {
    // Copied into the attribute's record unchanged; nothing else here reads it.
    uint32_t fKind;
    // Id of the interface of the object the attribute yields, or -1 where the row names none, as
    // for strings, numbers and booleans. TDOM1_ResultInterface hands it out as it is.
    int32_t fResult;
    // Decides the trace line and the reported name in every case, and the routine too unless
    // fRoutine is set.
    F fFamily;
    // The routine that does this attribute's share of its family's work,
    // where it is not the family's own.
    TDOMAttrHandler fRoutine = nullptr;
};
// One row per name, in the order of kAttrNames; the comment behind each row gives its index and
// name for checking by eye. A name put into the middle shifts all later indexes, so its row must
// go in at the same place. For instance "style" at 195 yields TOVA_DOM2_IF_CSS2PROPERTIES, is
// traced as RWAttr_SimpleObj and runs DOM1_RWAttr_SimpleObj_style.
constexpr Row kRows[] = {
    {0x0a, -1, F::ROAttr_DOMString_url},  // 0 URL
    {0x09, -1, F::RWAttr_DOMString_attr},  // 1 aLink
    {0x09, -1, F::RWAttr_DOMString_attr},  // 2 abbr
    {0x09, -1, F::RWAttr_DOMString_attr},  // 3 accept
    {0x09, -1, F::RWAttr_DOMString_cnAttrCharset},  // 4 acceptCharset
    {0x09, -1, F::RWAttr_DOMString_attr},  // 5 accessKey
    {0x09, -1, F::RWAttr_DOMString_uri},  // 6 action
    {0x02, 264, F::ROAttr_Element},  // 7 activeElement
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 8 align
    {0x09, -1, F::RWAttr_DOMString_attr},  // 9 alinkColor
    {0x02, 273, F::ROAttr_SimpleList},  // 10 all
    {0x09, -1, F::RWAttr_DOMString_attr},  // 11 alt
    {0x02, 273, F::ROAttr_SimpleList},  // 12 anchors
    {0x02, 273, F::ROAttr_SimpleList},  // 13 applets
    {0x09, -1, F::RWAttr_DOMString},  // 14 archive
    {0x02, 273, F::ROAttr_SimpleList},  // 15 areas
    {0x02, 261, F::ROAttr_SimpleList, DOM1_ROAttr_SimpleList_attributes},  // 16 attributes
    {0x09, -1, F::RWAttr_DOMString_attr},  // 17 axis
    {0x09, -1, F::RWAttr_DOMString_uri},  // 18 background
    {0x09, -1, F::RWAttr_DOMString_attr},  // 19 bgColor
    {0x01, 276, F::RWAttr_HTMLElement},  // 20 body
    {0x09, -1, F::RWAttr_DOMString_attr},  // 21 border
    {0x01, 323, F::RWAttr_HTMLTableCaptionElement},  // 22 caption
    {0x11, -1, F::RWAttr_long_nth},  // 23 cellIndex
    {0x09, -1, F::RWAttr_DOMString_attr},  // 24 cellPadding
    {0x09, -1, F::RWAttr_DOMString_attr},  // 25 cellSpacing
    {0x01, 273, F::RWAttr_SimpleList},  // 26 cells
    {0x09, -1, F::RWAttr_DOMString_cnAttrCh},  // 27 ch
    {0x09, -1, F::RWAttr_DOMString_cnAttrChOff},  // 28 chOff
    {0x0a, -1, F::ROAttr_DOMString},  // 29 characterSet
    {0x09, -1, F::RWAttr_DOMString_attr},  // 30 charset
    {0x01, -1, F::RWAttr_boolean},  // 31 checked
    {0x02, 260, F::ROAttr_SimpleList, DOM1_ROAttr_SimpleList_childNodes},  // 32 childNodes
    {0x02, 273, F::ROAttr_SimpleList},  // 33 children
    {0x09, -1, F::RWAttr_DOMString_attr},  // 34 cite
    {0x09, -1, F::RWAttr_DOMString_cnAttrClass},  // 35 className
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 36 clear
    {0x11, -1, F::RWAttr_long_IE},  // 37 clientHeight
    {0x11, -1, F::RWAttr_long_IE},  // 38 clientWidth
    {0x09, -1, F::RWAttr_DOMString_attr},  // 39 code
    {0x09, -1, F::RWAttr_DOMString_uri},  // 40 codeBase
    {0x09, -1, F::RWAttr_DOMString_attr},  // 41 codeType
    {0x11, -1, F::RWAttr_long_attr},  // 42 colSpan
    {0x09, -1, F::RWAttr_DOMString_attr},  // 43 color
    {0x09, -1, F::RWAttr_DOMString_long_attr},  // 44 cols
    {0x01, -1, F::RWAttr_boolean_exist},  // 45 compact
    {0x0a, -1, F::ROAttr_DOMString},  // 46 compatMode
    {0x02, -1, F::ROAttr_boolean},  // 47 complete
    {0x09, -1, F::RWAttr_DOMString_attr},  // 48 content
    {0x02, 258, F::ROAttr_Document},  // 49 contentDocument
    {0x02, kWindow, F::ROAttr_Window},  // 50 contentWindow
    {0x09, -1, F::RWAttr_DOMString},  // 51 cookie
    {0x09, -1, F::RWAttr_DOMString_attr},  // 52 coords
    {0x02, TOVA_DOM2_IF_CURRENTSTYLE, F::ROAttr_SimpleObj, DOM1_RWAttr_SimpleObj_style},  // 53 currentStyle
    {0x09, -1, F::RWAttr_DOMString_data},  // 54 data
    {0x09, -1, F::RWAttr_DOMString_attr},  // 55 dateTime
    {0x01, -1, F::RWAttr_boolean_exist},  // 56 declare
    {0x01, -1, F::RWAttr_boolean},  // 57 defaultChecked
    {0x01, -1, F::RWAttr_boolean},  // 58 defaultSelected
    {0x09, -1, F::RWAttr_DOMString_defaultValue},  // 59 defaultValue
    {0x01, -1, F::RWAttr_boolean_exist},  // 60 defer
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 61 dir
    {0x01, -1, F::RWAttr_boolean_disabled},  // 62 disabled
    {0x02, 268, F::ROAttr_SimpleObj},  // 63 doctype
    {0x02, 258, F::ROAttr_Document},  // 64 document
    {0x02, 264, F::ROAttr_Element},  // 65 documentElement
    {0x09, -1, F::RWAttr_DOMString},  // 66 domain
    {0x02, 273, F::ROAttr_SimpleList},  // 67 elements
    {0x02, 273, F::ROAttr_SimpleList},  // 68 embeds
    {0x09, -1, F::RWAttr_DOMString_attr},  // 69 enctype
    {0x02, 261, F::ROAttr_SimpleList, DOM1_ROAttr_SimpleObj_document},  // 70 entities
    {0x09, -1, F::RWAttr_DOMString},  // 71 event
    {0x09, -1, F::RWAttr_DOMString_attr},  // 72 face
    {0x09, -1, F::RWAttr_DOMString_attr},  // 73 fgColor
    {0x02, 259, F::ROAttr_Node},  // 74 firstChild
    {0x02, 286, F::ROAttr_HTMLFormElement},  // 75 form
    {0x02, 273, F::ROAttr_SimpleList},  // 76 forms
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 77 frame
    {0x09, -1, F::RWAttr_DOMString_attr},  // 78 frameBorder
    {0x09, -1, F::RWAttr_DOMString_loc},  // 79 hash
    {0x09, -1, F::RWAttr_DOMString_attr},  // 80 headers
    {0x09, -1, F::RWAttr_DOMString_long_height},  // 81 height
    {0x09, -1, F::RWAttr_DOMString_loc},  // 82 host
    {0x09, -1, F::RWAttr_DOMString_loc},  // 83 hostname
    {0x0c, -1, F::MixAttr_DOMString_href},  // 84 href
    {0x09, -1, F::RWAttr_DOMString_attr},  // 85 hreflang
    {0x11, -1, F::RWAttr_long_attr},  // 86 hspace
    {0x09, -1, F::RWAttr_DOMString_htmlFor},  // 87 htmlFor
    {0x09, -1, F::RWAttr_DOMString_cnAttrHttp},  // 88 httpEquiv
    {0x09, -1, F::RWAttr_DOMString_attr},  // 89 id
    {0x02, 273, F::ROAttr_SimpleList},  // 90 images
    {0x02, 256, F::ROAttr_SimpleObj},  // 91 implementation
    {0x11, -1, F::RWAttr_long_nth},  // 92 index
    {0x09, -1, F::RWAttr_DOMString_HTML},  // 93 innerHTML
    {0x09, -1, F::RWAttr_DOMString_HTML},  // 94 innerText
    {0x0a, -1, F::ROAttr_DOMString},  // 95 internalSubset
    {0x01, -1, F::RWAttr_boolean_exist},  // 96 isMap
    {0x09, -1, F::RWAttr_DOMString_attr},  // 97 label
    {0x09, -1, F::RWAttr_DOMString_attr},  // 98 lang
    {0x02, 259, F::ROAttr_Node},  // 99 lastChild
    {0x0a, -1, F::ROAttr_DOMString_attr},  // 100 lastModified
    {0x14, -1, F::ROAttr_long_unsignedlong},  // 101 length
    {0x09, -1, F::RWAttr_DOMString_attr},  // 102 link
    {0x09, -1, F::RWAttr_DOMString_attr},  // 103 linkColor
    {0x02, 273, F::ROAttr_SimpleList},  // 104 links
    {0x0a, -1, F::ROAttr_DOMString},  // 105 localName
    {0x09, kLocation, F::RWAttr_SimpleObj},  // 106 location
    {0x09, -1, F::RWAttr_DOMString_uri},  // 107 longDesc
    {0x09, -1, F::RWAttr_DOMString_uri},  // 108 lowsrc
    {0x09, -1, F::RWAttr_DOMString_attr},  // 109 marginHeight
    {0x09, -1, F::RWAttr_DOMString_attr},  // 110 marginWidth
    {0x11, -1, F::RWAttr_long_attr},  // 111 maxLength
    {0x09, -1, F::RWAttr_DOMString_attr},  // 112 media
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 113 method
    {0x01, -1, F::RWAttr_boolean_exist},  // 114 multiple
    {0x0c, -1, F::MixAttr_DOMString_name},  // 115 name
    {0x0a, -1, F::ROAttr_DOMString},  // 116 namespaceURI
    {0x02, 259, F::ROAttr_Node},  // 117 nextSibling
    {0x01, -1, F::RWAttr_boolean_exist},  // 118 noHref
    {0x01, -1, F::RWAttr_boolean_exist},  // 119 noResize
    {0x01, -1, F::RWAttr_boolean_exist},  // 120 noShade
    {0x01, -1, F::RWAttr_boolean_exist},  // 121 noWrap
    {0x0a, -1, F::ROAttr_DOMString_nodeName},  // 122 nodeName
    {0x02, -1, F::ROAttr_unsignedshort},  // 123 nodeType
    {0x09, -1, F::RWAttr_DOMString_nodeValue},  // 124 nodeValue
    {0x0a, -1, F::ROAttr_DOMString},  // 125 notationName
    {0x02, 261, F::ROAttr_SimpleList, DOM1_ROAttr_SimpleObj_document},  // 126 notations
    {0x09, -1, F::RWAttr_DOMString_attr},  // 127 object
    {0x12, -1, F::ROAttr_long_offset},  // 128 offsetHeight
    {0x12, -1, F::ROAttr_long_offset},  // 129 offsetLeft
    {0x02, 259, F::ROAttr_Node, DOM1_ROAttr_Element},  // 130 offsetParent
    {0x12, -1, F::ROAttr_long_offset},  // 131 offsetTop
    {0x12, -1, F::ROAttr_long_offset},  // 132 offsetWidth
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 133 onblur
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 134 onchange
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 135 onclick
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 136 oncontextmenu
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 137 ondblclick
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 138 onfocus
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 139 onkeydown
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 140 onkeypress
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 141 onkeyup
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 142 onload
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 143 onmousedown
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 144 onmousemove
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 145 onmouseout
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 146 onmouseover
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 147 onmouseup
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 148 onmousewheel
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 149 onreset
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 150 onselect
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 151 onsubmit
    {0x01, -1, F::RWAttr_SimpleObj_script},  // 152 onunload
    {0x02, 274, F::ROAttr_SimpleList},  // 153 options
    {0x09, -1, F::RWAttr_DOMString_HTML},  // 154 outerHTML
    {0x09, -1, F::RWAttr_DOMString_HTML},  // 155 outerText
    {0x02, 258, F::ROAttr_Document},  // 156 ownerDocument
    {0x02, 264, F::ROAttr_Element},  // 157 ownerElement
    {0x02, 259, F::ROAttr_Node},  // 158 parentElement
    {0x02, 259, F::ROAttr_Node},  // 159 parentNode
    {0x09, -1, F::RWAttr_DOMString_loc},  // 160 pathname
    {0x02, kPluginArray, F::ROAttr_SimpleList, DOM1_ROAttr_SimpleObj_document},  // 161 plugins
    {0x09, -1, F::RWAttr_DOMString_loc},  // 162 port
    {0x09, -1, F::RWAttr_DOMString},  // 163 prefix
    {0x02, 259, F::ROAttr_Node},  // 164 previousSibling
    {0x09, -1, F::RWAttr_DOMString_attr},  // 165 profile
    {0x09, -1, F::RWAttr_DOMString_attr},  // 166 prompt
    {0x09, -1, F::RWAttr_DOMString_loc},  // 167 protocol
    {0x0a, -1, F::ROAttr_DOMString},  // 168 publicId
    {0x01, -1, F::RWAttr_boolean_exist},  // 169 readOnly
    {0x0a, -1, F::ROAttr_DOMString_url},  // 170 referrer
    {0x09, -1, F::RWAttr_DOMString_attr},  // 171 rel
    {0x09, -1, F::RWAttr_DOMString_attr},  // 172 rev
    {0x11, -1, F::RWAttr_long_nth},  // 173 rowIndex
    {0x11, -1, F::RWAttr_long_attr},  // 174 rowSpan
    {0x0c, -1, F::MixAttr_DOMString_HTMLCollection_long_rows},  // 175 rows
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 176 rules
    {0x09, -1, F::RWAttr_DOMString_attr},  // 177 scheme
    {0x09, -1, F::RWAttr_DOMString_attr},  // 178 scope
    {0x12, -1, F::ROAttr_long_offset},  // 179 scrollHeight
    {0x11, -1, F::RWAttr_long_offset},  // 180 scrollLeft
    {0x11, -1, F::RWAttr_long_offset},  // 181 scrollTop
    {0x12, -1, F::ROAttr_long_offset},  // 182 scrollWidth
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 183 scrolling
    {0x09, -1, F::RWAttr_DOMString_loc},  // 184 search
    {0x11, -1, F::RWAttr_long_nth},  // 185 sectionRowIndex
    {0x01, -1, F::RWAttr_boolean},  // 186 selected
    {0x11, -1, F::RWAttr_long},  // 187 selectedIndex
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 188 shape
    {0x09, -1, F::RWAttr_DOMString_long_unsignedlong_attr},  // 189 size
    {0x11, -1, F::RWAttr_long_attr},  // 190 span
    {0x02, -1, F::ROAttr_boolean},  // 191 specified
    {0x09, -1, F::RWAttr_DOMString_uri},  // 192 src
    {0x09, -1, F::RWAttr_DOMString_attr},  // 193 standby
    {0x11, -1, F::RWAttr_long_attr},  // 194 start
    {0x01, TOVA_DOM2_IF_CSS2PROPERTIES, F::RWAttr_SimpleObj, DOM1_RWAttr_SimpleObj_style},  // 195 style
    {0x02, TOVA_DOM2_IF_STYLESHEETLIST, F::ROAttr_SimpleObj, DOM1_ROAttr_SimpleObj_document},  // 196 styleSheets
    {0x09, -1, F::RWAttr_DOMString_attr},  // 197 summary
    {0x0a, -1, F::ROAttr_DOMString},  // 198 systemId
    {0x02, 273, F::ROAttr_SimpleList},  // 199 tBodies
    {0x01, 325, F::RWAttr_HTMLTableSectionElement},  // 200 tFoot
    {0x01, 325, F::RWAttr_HTMLTableSectionElement},  // 201 tHead
    {0x11, -1, F::RWAttr_long_attr},  // 202 tabIndex
    {0x0a, -1, F::ROAttr_DOMString_tagName},  // 203 tagName
    {0x0c, -1, F::MixAttr_DOMString_target},  // 204 target
    {0x0c, -1, F::MixAttr_DOMString_text},  // 205 text
    {0x09, -1, F::RWAttr_DOMString},  // 206 textContent
    {0x09, -1, F::RWAttr_DOMString_title},  // 207 title
    {0x0c, -1, F::MixAttr_DOMString_type},  // 208 type
    {0x09, -1, F::RWAttr_DOMString_uri},  // 209 useMap
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 210 vAlign
    {0x09, -1, F::RWAttr_DOMString_attr},  // 211 vLink
    {0x09, -1, F::RWAttr_DOMString_long_value},  // 212 value
    {0x09, -1, F::RWAttr_DOMString_attr_vl},  // 213 valueType
    {0x09, -1, F::RWAttr_DOMString_attr},  // 214 version
    {0x09, -1, F::RWAttr_DOMString_attr},  // 215 vlinkColor
    {0x11, -1, F::RWAttr_long_attr},  // 216 vspace
    {0x09, -1, F::RWAttr_DOMString_long_width},  // 217 width
};
// Catches a missing or surplus row but not one out of place, which would give every name between
// the two places the behaviour of its neighbour.
static_assert(std::size(kRows) == size_t(kAttrCount));

// Who carries what: three groups, then each interface's further attributes.
constexpr const char* kOfEveryNode[] = {"attributes", "childNodes", "document", "firstChild", "lastChild",
    "localName", "namespaceURI", "nextSibling", "nodeName", "nodeType", "nodeValue", "ownerDocument", "parentNode",
    "prefix", "previousSibling", "textContent"};
// These reach the ids in the range that kSets calls html. A name that the HTML document carries as
// well belongs in the next list, or in the document's own row of kFurther.
constexpr const char* kOfHTMLElements[] = {"children", "className", "clientHeight", "clientWidth", "currentStyle",
    "dir", "id", "innerHTML", "innerText", "lang", "offsetHeight", "offsetLeft", "offsetParent", "offsetTop",
    "offsetWidth", "outerHTML", "outerText", "parentElement", "scrollHeight", "scrollLeft", "scrollTop",
    "scrollWidth", "style"};
// Carried by the html range and by the HTML document. "title" is here for that reason, and is
// therefore absent from the document's row in kFurther.
constexpr const char* kOfHTMLElementsAndDocument[] = {"onclick", "oncontextmenu", "ondblclick", "onkeydown",
    "onkeypress", "onkeyup", "onmousedown", "onmousemove", "onmouseout", "onmouseover", "onmouseup", "onmousewheel",
    "title"};
// One interface and the names it carries beyond those it gets from the groups.
struct Further {
    int32_t fInterface;
    // Sized for the longest row: interface 275 has 29 names and fills it. Shorter rows leave null
    // pointers at the end, which the loop in kSets skips. A thirtieth name does not build until
    // this number is raised.
    const char* fNames[29];
};
// Only what the groups do not already give needs to be listed, and an interface with nothing to
// add, such as 276, has no row. Repeating a name would do no harm, since it sets the same bit
// again. The order of rows and of names within a row does not matter either.
constexpr Further kFurther[] = {
    {258, {"activeElement", "characterSet", "doctype", "documentElement", "implementation"}},
    {260, {"length"}},
    {261, {"length"}},
    {262, {"data", "length"}},
    {263, {"name", "ownerElement", "specified", "value"}},
    {265, {"data", "length"}},
    {266, {"data", "length"}},
    {267, {"data", "length"}},
    {268, {"entities", "internalSubset", "name", "notations", "publicId", "systemId"}},
    {269, {"publicId", "systemId"}},
    {270, {"notationName", "publicId", "systemId"}},
    {272, {"data", "target"}},
    {273, {"length"}},
    {274, {"length", "selectedIndex"}},
    {275, {"URL", "activeElement", "alinkColor", "all", "anchors", "applets", "bgColor", "body", "characterSet",
          "compatMode", "cookie", "doctype", "documentElement", "domain", "embeds", "fgColor", "forms", "height",
          "images", "implementation", "lastModified", "linkColor", "links", "location", "plugins", "referrer",
          "styleSheets", "vlinkColor", "width"}},
    {277, {"version"}},
    {278, {"profile"}},
    {279, {"charset", "disabled", "href", "hreflang", "media", "rel", "rev", "target", "type"}},
    {280, {"text"}},
    {281, {"content", "httpEquiv", "name", "scheme"}},
    {282, {"href", "target"}},
    {283, {"form", "prompt"}},
    {284, {"disabled", "media", "type"}},
    {285, {"aLink", "background", "bgColor", "link", "onload", "onunload", "text", "vLink"}},
    {286, {"acceptCharset", "action", "elements", "enctype", "length", "method", "name", "onreset", "onsubmit",
          "target"}},
    {287, {"disabled", "form", "length", "multiple", "name", "onblur", "onchange", "onfocus", "options",
          "selectedIndex", "size", "tabIndex", "type", "value"}},
    {288, {"disabled", "label"}},
    {289, {"defaultSelected", "disabled", "form", "index", "label", "selected", "text", "value"}},
    {290, {"accept", "accessKey", "align", "alt", "checked", "defaultChecked", "defaultValue", "disabled", "form",
          "maxLength", "name", "onblur", "onchange", "onfocus", "onselect", "readOnly", "size", "src", "tabIndex",
          "type", "useMap", "value"}},
    {291, {"accessKey", "cols", "defaultValue", "disabled", "form", "name", "onblur", "onchange", "onfocus",
          "onselect", "readOnly", "rows", "tabIndex", "type", "value"}},
    {292, {"accessKey", "disabled", "form", "name", "onblur", "onfocus", "tabIndex", "type", "value"}},
    {293, {"accessKey", "form", "htmlFor", "onblur", "onfocus"}},
    {294, {"form"}},
    {295, {"accessKey", "align", "form"}},
    {296, {"compact", "type"}},
    {297, {"compact", "start", "type"}},
    {298, {"compact"}},
    {299, {"compact"}},
    {300, {"compact"}},
    {301, {"type", "value"}},
    {302, {"cite"}},
    {303, {"align"}},
    {304, {"align"}},
    {305, {"align"}},
    {306, {"cite"}},
    {307, {"width"}},
    {308, {"clear"}},
    {309, {"color", "face", "size"}},
    {310, {"color", "face", "size"}},
    {311, {"align", "noShade", "size", "width"}},
    {312, {"cite", "dateTime"}},
    {313, {"accessKey", "charset", "coords", "hash", "host", "hostname", "href", "hreflang", "name", "onblur",
          "onfocus", "pathname", "port", "protocol", "rel", "rev", "search", "shape", "tabIndex", "target", "type"}},
    {314, {"align", "alt", "border", "complete", "height", "hspace", "isMap", "longDesc", "lowsrc", "name", "onload",
          "src", "useMap", "vspace", "width"}},
    {315, {"align", "archive", "border", "code", "codeBase", "codeType", "contentDocument", "contentWindow", "data",
          "declare", "form", "height", "hspace", "name", "standby", "tabIndex", "type", "useMap", "vspace", "width"}},
    {316, {"name", "type", "value", "valueType"}},
    {317, {"align", "alt", "archive", "code", "codeBase", "height", "hspace", "name", "object", "vspace", "width"}},
    {319, {"areas", "name"}},
    {320, {"accessKey", "alt", "coords", "href", "noHref", "onblur", "onfocus", "shape", "tabIndex", "target"}},
    {321, {"charset", "defer", "event", "htmlFor", "src", "text", "type"}},
    {322, {"align", "bgColor", "border", "caption", "cellPadding", "cellSpacing", "frame", "rows", "rules", "summary",
          "tBodies", "tFoot", "tHead", "width"}},
    {323, {"align"}},
    {324, {"align", "ch", "chOff", "span", "vAlign", "width"}},
    {325, {"align", "ch", "chOff", "rows", "vAlign"}},
    {326, {"align", "bgColor", "cells", "ch", "chOff", "rowIndex", "sectionRowIndex", "vAlign"}},
    {327, {"abbr", "align", "axis", "bgColor", "cellIndex", "ch", "chOff", "colSpan", "headers", "height", "noWrap",
          "rowSpan", "scope", "vAlign", "width"}},
    {328, {"cols", "onload", "onunload", "rows"}},
    {329, {"contentDocument", "contentWindow", "frameBorder", "longDesc", "marginHeight", "marginWidth", "name",
          "noResize", "scrolling", "src"}},
    {330, {"align", "contentDocument", "contentWindow", "frameBorder", "height", "longDesc", "marginHeight",
          "marginWidth", "name", "onload", "scrolling", "src", "width"}},
    {331, {"activeElement", "characterSet", "doctype", "documentElement", "implementation"}},
};

// Asked only about ids from 256 to 331. The five it excludes are what kRows gives as results for
// "implementation" (256), "childNodes" (260), "attributes" (261), collections such as "forms"
// (273) and "options" (274). They get none of the names of every node, and every other id in the
// range does, so a new interface that is not a node has to be excluded here.
constexpr bool IsNode(int32_t id) { return id != 256 && id != 260 && id != 261 && id != 273 && id != 274; }

using Bits = std::array<uint32_t, 3>;
// Each name is looked up once, so that the compiler's budget for constant
// evaluation is not spent on the same search for every interface.
constexpr auto kSets = [] {
    // Starts with all bits clear, so an interface carries a name only if something below sets its
    // bit.
    std::array<Bits, size_t(kAttrCount)> sets{};
    // Marks one interface as a carrier of the attribute at an index. Setting is by OR, so groups
    // and further names can be applied in any order and may overlap.
    const auto carry = [&](size_t at, int32_t id) {
        // Interface 256 has bit 0. 275 becomes 19, which is word 0, bit 19; 290 becomes 34, which
        // is word 1, bit 2; the last, 331, becomes 75, which is word 2, bit 11. Three words reach
        // as far as id 351; a higher one needs a longer Bits.
        const int32_t bit = id - 256;
        // The 1 is unsigned so that bit 31 of a word can be set without overflowing a signed int.
        sets[at][size_t(bit / 32)] |= 1u << (bit % 32);
    };
    // Gives every name of a list to each interface that the predicate accepts. The list is taken
    // by reference, so it stays an array that the loop can walk.
    const auto carry_group = [&](const auto& names, auto&& carried_by) {
        for (const char* name : names) {
            // Done outside the loop over interfaces: one search serves all 76 ids.
            const size_t at = size_t(IndexOf(name));
            // The bounds are the lowest and highest interface ids of this module. An interface
            // added past 331 gets no group names until the upper bound is raised, even if kFurther
            // has a row for it.
            for (int32_t id = 256; id <= 331; ++id)
                if (carried_by(id))
                    carry(at, id);
        }
    };
    // Takes the ids between the two constants, both included, as HTML elements. It depends on
    // their being numbered without a gap for anything else.
    const auto html = [](int32_t id) { return id >= TOVA_DOM1_IF_HTMLELEMENT && id <= TOVA_DOM1_IF_HTMLIFRAMEELEMENT; };
    carry_group(kOfEveryNode, IsNode);
    carry_group(kOfHTMLElements, html);
    // Captures by reference to reach html, which is itself a lambda and local to this one.
    carry_group(kOfHTMLElementsAndDocument, [&](int32_t id) { return html(id) || id == TOVA_DOM1_IF_HTMLDOCUMENT; });
    // An array of one, because carry_group takes a list. "tagName" fits none of the groups: plain
    // elements carry it besides the HTML ones, but nodes in general do not.
    const char* const tag_name[] = {"tagName"};
    carry_group(tag_name, [&](int32_t id) { return html(id) || id == TOVA_DOM1_IF_ELEMENT; });
    // Adds the particular names after the groups. The name is looked up again for each interface
    // that lists it, unlike in the groups.
    for (const Further& further : kFurther)
        for (const char* name : further.fNames)
            if (name)
                carry(size_t(IndexOf(name)), further.fInterface);
    // The whole result is computed by the compiler and stays in constant storage, so kRecords can
    // hold pointers into it.
    return sets;
}();

// The records handed to callers, one per name. Each points to its name and its bits instead of
// copying them, which works because both tables are constants that last as long as the program.
// The index goes in last; the functions below read it back as fToken to find the row.
constexpr auto kRecords = [] {
    std::array<TDOMAttrRecord, size_t(kAttrCount)> r{};
    for (int32_t i = 0; i < kAttrCount; ++i)
        r[size_t(i)] = {kAttrNames[i], kRows[i].fKind, kSets[size_t(i)].data(), i};
    return r;
}();

// What the generated name table holds for each name: a token that carries the name's index.
struct NameEntry {
    TToken fToken;
};
// Builds the lookup table for kAttrNames at compile time. It is a template because the indexes
// must come as a parameter pack to be expanded into one entry each.
template <size_t... I>
constexpr auto NameTable(std::index_sequence<I...>)
{
    // Expands to one entry per name, in order, with the index as the fourth value of the token:
    // entry 61 carries 61, the index of "dir". The index is narrowed to 16 bits, ample for 218
    // names.
    const NameEntry rows[] = {{{0, 0, 0, int16_t(I), 0}}...};
    return TToken_Generate<97, TToken_PoolBytes(kAttrNames), false>(kAttrNames, rows);
}
// The sequence runs from 0 to kAttrCount - 1, so the table grows with the list of names and needs
// no upkeep of its own.
constexpr auto kNameTable = NameTable(std::make_index_sequence<size_t(kAttrCount)>());

// Passed to DOMIF_LookupIndex as the search function. It takes the length along with the pointer
// and gives back the entry, from which the index can be read.
const NameEntry* FindName(const char* name, int32_t length)
{
    return kNameTable.EntryOf(kNameTable.FindSS(name, length));
}

// Goes from the record's token to its row and from there to the family. The token is not checked
// against a range, so the record must be one from kRecords.
const Family& FamilyOf(const TDOMAttrRecord* record) { return kFamilies[size_t(kRows[record->fToken].fFamily)]; }

// Every family's trace line, then the routine that serves the attribute.
int32_t Serve(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
              const TDOMAttrRecord* record, TJSValue* value, int32_t mode)
{
    // Needed even when the row has its own routine, since the trace line goes by the family.
    const Family& family = FamilyOf(record);
    // Written before the routine runs, so it appears whatever the routine returns. For
    // "contentWindow" it says DOM1_ROAttr_boolean, because that family sets fTrace, while
    // TDOM1_FamilyName still answers DOM1_ROAttr_Window.
    TDOMAttr_TraceFamily(thread, interface_id, record, family.fTrace ? family.fTrace : family.fName);
    // Null for most attributes; set where the row departs from its family.
    const TDOMAttrHandler routine = kRows[record->fToken].fRoutine;
    // "offsetParent" runs DOM1_ROAttr_Element from its row, "firstChild" runs its family's
    // DOM1_ROAttr_Node. The arguments go through unchanged, so a routine shared by several names
    // can tell them apart by the record, and its return value is passed on as it is.
    return (routine ? routine : family.fRoutine)(thread, bind, object, interface_id, record, value, mode);
}

}  // namespace

// Finds the record for a name of the given length, or returns null and leaves out_handler
// untouched if the name is not in the vocabulary. The handler is the same for every name; the
// record makes the difference, so the two must be used together. Only the name is looked at:
// whether a particular interface carries it has to be read from the record's bits. The record is
// constant and shared, and the caller does not free it.
const TDOMAttrRecord* TDOM1_AttrLookup(const char* name, int32_t length, TDOMAttrHandler* out_handler)
{
    // A negative index means that the name was not found; it has to be tested before it is used as
    // a subscript.
    const int32_t id = DOMIF_LookupIndex(FindName, name, length, kAttrCount);
    if (id < 0)
        return nullptr;
    *out_handler = Serve;
    return &kRecords[size_t(id)];
}

// Reads the row directly, so a row's own routine has no effect on the answer. It gives 273 for
// "links", 2 for "location" and -1 for "id". The record must come from TDOM1_AttrLookup.
int32_t TDOM1_ResultInterface(const TDOMAttrRecord* record) { return kRows[record->fToken].fResult; }

// Answers with the family's proper name, never with fTrace or the name of a routine that the row
// puts in its place: for "offsetParent" it is DOM1_ROAttr_Node. The string is a constant and is
// not to be freed.
const char* TDOM1_FamilyName(const TDOMAttrRecord* record) { return FamilyOf(record).fName; }
