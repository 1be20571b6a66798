// The level-1 module's attribute records (names, kinds, what they yield,
// families, who carries them), method records and interface records, and
// the level-0 module's counts.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom1_method.h"

namespace {

// The level-1 vocabulary, in index order.
const char* const kVocabulary[] = {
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
// Array position doubles as the expected token in the tests below, so one entry too few or too
// many would shift each later token. A comma lost between two strings would join them into one
// name without a compile error, and the count here catches that. 218 entries put the last one at
// index 217.
static_assert(std::size(kVocabulary) == 218);

// Looks an attribute up in the level-1 module by name and returns its record, or null when the
// module has no such name. The length goes along separately because the lookup takes counted text.
// Callers that also want the handler pass a place for it.
const TDOMAttrRecord* Attr(const char* name, TDOMAttrHandler* handler = nullptr)
{
    // Takes the handler when the caller has no use for it, so the lookup is handed a real address
    // either way.
    TDOMAttrHandler unused = nullptr;
    return kTDOM1Module.fAttrLookup(&kTDOM1Module, name, int32_t(std::strlen(name)), handler ? handler : &unused);
}

// Tells whether an interface carries an attribute, by testing the interface's bit in the attribute
// record's set. Ids start at 256 while bits start at 0: interface 285 is bit 285 - 256 = 29. The
// id has to lie in 256 to 331. A name without a record answers false, just like an attribute that
// is not carried, so a misspelt name in a row expecting false would pass unnoticed.
bool Carries(int32_t interface_id, const char* name)
{
    const TDOMAttrRecord* record = Attr(name);
    // The record is checked first, since the bit set is read through it.
    return record && kTDOM1Module.fIsMember(record->fInterfaces, interface_id - 256);
}

// Ties the three ways of reaching an attribute together: its place in kVocabulary, a lookup by
// name and a lookup by index must agree on one record and one handler. Most later tests lean on
// this, as they find their records by name alone.
TEST(DOM1AttrModuleTest, TheVocabularyIsTheRecordsInIndexOrder)
{
    for (int32_t i = 0; i < int32_t(std::size(kVocabulary)); ++i) {
        SCOPED_TRACE(kVocabulary[i]);
        TDOMAttrHandler by_name = nullptr;
        TDOMAttrHandler by_index = nullptr;
        // With a name given, the third argument of the lookup is the name's length; with a null
        // name, as in the second lookup of this loop, it is an index. Both calls must return the
        // same record pointer, not just equal contents.
        const TDOMAttrRecord* record = Attr(kVocabulary[i], &by_name);
        // Stops the test here, because the following checks read through the record.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->fToken, i);
        EXPECT_STREQ(record->fName, kVocabulary[i]);
        EXPECT_EQ(kTDOM1Module.fAttrLookup(&kTDOM1Module, nullptr, i, &by_index), record);
        EXPECT_NE(by_name, nullptr);
        EXPECT_EQ(by_index, by_name);
    }
    // The valid indexes are 0 to 217. The first index past the end and the first one below zero
    // must both give null, so a walk by index can stop on null.
    TDOMAttrHandler handler = nullptr;
    EXPECT_EQ(kTDOM1Module.fAttrLookup(&kTDOM1Module, nullptr, 218, &handler), nullptr) << "none past the last";
    EXPECT_EQ(kTDOM1Module.fAttrLookup(&kTDOM1Module, nullptr, -1, &handler), nullptr);
    // Near misses: "Url", "tagname" and "innerHtml" differ from real names in case alone, "widths"
    // has a real name as its prefix, and the empty string has length 0. None may match, so the
    // comparison has to respect case and the full length.
    for (const char* none : {"Url", "tagname", "widths", "", "debugPrint", "innerHtml"})
        EXPECT_EQ(Attr(none), nullptr) << none;
    // A name is its length's worth of the text, not up to a terminator.
    EXPECT_EQ(kTDOM1Module.fAttrLookup(&kTDOM1Module, "widthx", 5, &handler), Attr("width"));
    // The generated-style constants must equal the positions in the vocabulary. Adding a name in
    // the middle moves the tokens after it: a new entry before "tagName" would make it 204 and
    // "width" 218.
    EXPECT_EQ(TOVA_DOM1A_tagName, 203);
    EXPECT_EQ(TOVA_DOM1A_width, 217);
}

// Kinds, yields and families: each kind of the families' table, every
// attribute of a family that yields more than one interface, and the
// attributes whose family shares its routine with another.
TEST(DOM1AttrModuleTest, RecordsGiveTheirKindWhatTheyYieldAndTheirFamily)
{
    // One expected record: fKind is compared with the record's flags, and fResult is the id of the
    // interface that a read yields, or -1 when it yields no object.
    struct Row {
        const char* fName;
        uint32_t fKind;
        int32_t fResult;
        const char* fFamily;
    };
    // In these rows the flags read as bits: 0x02 goes with the read-only families, 0x01 with the
    // read-write ones, 0x08 with strings and 0x10 with the long families. So "URL" is 0x08 + 0x02
    // = 0x0a, and "scrollHeight" is 0x10 + 0x02 = 0x12. The rows with 0x04, such as "rows" (0x0c)
    // and "length" (0x14), have neither 0x01 nor 0x02, as their writability depends on the
    // interface. "nodeType" is a number but has no 0x10. Ids outside 256 to 331, such as 7, 13 or
    // 512, are not interfaces of the level-1 module.
    const Row rows[] = {
        {"rows", 0x0c, -1, "DOM1_MixAttr_DOMString_HTMLCollection_long_rows"},
        {"type", 0x0c, -1, "DOM1_MixAttr_DOMString_type"},
        {"URL", 0x0a, -1, "DOM1_ROAttr_DOMString_url"},
        {"lastModified", 0x0a, -1, "DOM1_ROAttr_DOMString_attr"},
        {"tagName", 0x0a, -1, "DOM1_ROAttr_DOMString_tagName"},
        {"ownerDocument", 0x02, 258, "DOM1_ROAttr_Document"},
        {"ownerElement", 0x02, 264, "DOM1_ROAttr_Element"},
        {"offsetParent", 0x02, 259, "DOM1_ROAttr_Node"},
        {"form", 0x02, 286, "DOM1_ROAttr_HTMLFormElement"},
        {"all", 0x02, 273, "DOM1_ROAttr_SimpleList"},
        {"options", 0x02, 274, "DOM1_ROAttr_SimpleList"},
        {"attributes", 0x02, 261, "DOM1_ROAttr_SimpleList"},
        {"entities", 0x02, 261, "DOM1_ROAttr_SimpleList"},
        {"notations", 0x02, 261, "DOM1_ROAttr_SimpleList"},
        {"childNodes", 0x02, 260, "DOM1_ROAttr_SimpleList"},
        {"plugins", 0x02, 7, "DOM1_ROAttr_SimpleList"},
        {"tBodies", 0x02, 273, "DOM1_ROAttr_SimpleList"},
        {"currentStyle", 0x02, 513, "DOM1_ROAttr_SimpleObj"},
        {"doctype", 0x02, 268, "DOM1_ROAttr_SimpleObj"},
        {"implementation", 0x02, 256, "DOM1_ROAttr_SimpleObj"},
        {"styleSheets", 0x02, 514, "DOM1_ROAttr_SimpleObj"},
        {"contentWindow", 0x02, 13, "DOM1_ROAttr_Window"},
        {"specified", 0x02, -1, "DOM1_ROAttr_boolean"},
        {"scrollHeight", 0x12, -1, "DOM1_ROAttr_long_offset"},
        {"length", 0x14, -1, "DOM1_ROAttr_long_unsignedlong"},
        {"nodeType", 0x02, -1, "DOM1_ROAttr_unsignedshort"},
        {"textContent", 0x09, -1, "DOM1_RWAttr_DOMString"},
        {"outerText", 0x09, -1, "DOM1_RWAttr_DOMString_HTML"},
        {"vlinkColor", 0x09, -1, "DOM1_RWAttr_DOMString_attr"},
        {"valueType", 0x09, -1, "DOM1_RWAttr_DOMString_attr_vl"},
        {"ch", 0x09, -1, "DOM1_RWAttr_DOMString_cnAttrCh"},
        {"chOff", 0x09, -1, "DOM1_RWAttr_DOMString_cnAttrChOff"},
        {"acceptCharset", 0x09, -1, "DOM1_RWAttr_DOMString_cnAttrCharset"},
        {"httpEquiv", 0x09, -1, "DOM1_RWAttr_DOMString_cnAttrHttp"},
        {"nodeValue", 0x09, -1, "DOM1_RWAttr_DOMString_nodeValue"},
        {"data", 0x09, -1, "DOM1_RWAttr_DOMString_data"},
        {"search", 0x09, -1, "DOM1_RWAttr_DOMString_loc"},
        {"useMap", 0x09, -1, "DOM1_RWAttr_DOMString_uri"},
        {"body", 0x01, 276, "DOM1_RWAttr_HTMLElement"},
        {"caption", 0x01, 323, "DOM1_RWAttr_HTMLTableCaptionElement"},
        {"tHead", 0x01, 325, "DOM1_RWAttr_HTMLTableSectionElement"},
        {"cells", 0x01, 273, "DOM1_RWAttr_SimpleList"},
        {"location", 0x09, 2, "DOM1_RWAttr_SimpleObj"},
        {"style", 0x01, 512, "DOM1_RWAttr_SimpleObj"},
        {"onmousewheel", 0x01, -1, "DOM1_RWAttr_SimpleObj_script"},
        {"disabled", 0x01, -1, "DOM1_RWAttr_boolean_disabled"},
        {"readOnly", 0x01, -1, "DOM1_RWAttr_boolean_exist"},
        {"defaultSelected", 0x01, -1, "DOM1_RWAttr_boolean"},
        {"selectedIndex", 0x11, -1, "DOM1_RWAttr_long"},
        {"clientWidth", 0x11, -1, "DOM1_RWAttr_long_IE"},
        {"maxLength", 0x11, -1, "DOM1_RWAttr_long_attr"},
        {"sectionRowIndex", 0x11, -1, "DOM1_RWAttr_long_nth"},
        {"scrollTop", 0x11, -1, "DOM1_RWAttr_long_offset"},
    };
    // Compares flags, yielded interface and family name separately, so a failing row shows which
    // of the three is off; the trace adds the attribute's name.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const TDOMAttrRecord* record = Attr(row.fName);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->fFlags, row.fKind);
        EXPECT_EQ(TDOM1_ResultInterface(record), row.fResult);
        EXPECT_STREQ(TDOM1_FamilyName(record), row.fFamily);
    }
}

// Every record takes its family's kind (the simple objects' `location` is
// written as a string) and yields one of the interfaces its family yields,
// or none when the family yields no objects.
TEST(DOM1AttrModuleTest, EachRecordTakesItsFamilysKindAndYield)
{
    // What a family allows its members. An empty fYields means that no member yields an object;
    // otherwise it lists the interface ids a member may yield, which can be several, as with the
    // five of DOM1_ROAttr_SimpleList.
    struct Family {
        const char* fName;
        uint32_t fKind;
        std::vector<int32_t> fYields;
    };
    // Each family that a vocabulary attribute belongs to needs an entry here, or the search below
    // finds nothing and the test stops at that attribute.
    const Family families[] = {
        {"DOM1_MixAttr_DOMString_HTMLCollection_long_rows", 0x0c, {}},
        {"DOM1_MixAttr_DOMString_href", 0x0c, {}},
        {"DOM1_MixAttr_DOMString_name", 0x0c, {}},
        {"DOM1_MixAttr_DOMString_target", 0x0c, {}},
        {"DOM1_MixAttr_DOMString_text", 0x0c, {}},
        {"DOM1_MixAttr_DOMString_type", 0x0c, {}},
        {"DOM1_ROAttr_DOMString", 0x0a, {}},
        {"DOM1_ROAttr_DOMString_attr", 0x0a, {}},
        {"DOM1_ROAttr_DOMString_nodeName", 0x0a, {}},
        {"DOM1_ROAttr_DOMString_tagName", 0x0a, {}},
        {"DOM1_ROAttr_DOMString_url", 0x0a, {}},
        {"DOM1_ROAttr_Document", 0x02, {258}},
        {"DOM1_ROAttr_Element", 0x02, {264}},
        {"DOM1_ROAttr_HTMLFormElement", 0x02, {286}},
        {"DOM1_ROAttr_Node", 0x02, {259}},
        {"DOM1_ROAttr_SimpleList", 0x02, {273, 274, 261, 260, 7}},
        {"DOM1_ROAttr_SimpleObj", 0x02, {513, 256, 268, 514}},
        {"DOM1_ROAttr_Window", 0x02, {13}},
        {"DOM1_ROAttr_boolean", 0x02, {}},
        {"DOM1_ROAttr_long_offset", 0x12, {}},
        {"DOM1_ROAttr_long_unsignedlong", 0x14, {}},
        {"DOM1_ROAttr_unsignedshort", 0x02, {}},
        {"DOM1_RWAttr_DOMString", 0x09, {}},
        {"DOM1_RWAttr_DOMString_HTML", 0x09, {}},
        {"DOM1_RWAttr_DOMString_attr", 0x09, {}},
        {"DOM1_RWAttr_DOMString_attr_vl", 0x09, {}},
        {"DOM1_RWAttr_DOMString_cnAttrCh", 0x09, {}},
        {"DOM1_RWAttr_DOMString_cnAttrChOff", 0x09, {}},
        {"DOM1_RWAttr_DOMString_cnAttrCharset", 0x09, {}},
        {"DOM1_RWAttr_DOMString_cnAttrClass", 0x09, {}},
        {"DOM1_RWAttr_DOMString_cnAttrHttp", 0x09, {}},
        {"DOM1_RWAttr_DOMString_data", 0x09, {}},
        {"DOM1_RWAttr_DOMString_defaultValue", 0x09, {}},
        {"DOM1_RWAttr_DOMString_htmlFor", 0x09, {}},
        {"DOM1_RWAttr_DOMString_loc", 0x09, {}},
        {"DOM1_RWAttr_DOMString_long_attr", 0x09, {}},
        {"DOM1_RWAttr_DOMString_long_height", 0x09, {}},
        {"DOM1_RWAttr_DOMString_long_unsignedlong_attr", 0x09, {}},
        {"DOM1_RWAttr_DOMString_long_value", 0x09, {}},
        {"DOM1_RWAttr_DOMString_long_width", 0x09, {}},
        {"DOM1_RWAttr_DOMString_nodeValue", 0x09, {}},
        {"DOM1_RWAttr_DOMString_title", 0x09, {}},
        {"DOM1_RWAttr_DOMString_uri", 0x09, {}},
        {"DOM1_RWAttr_HTMLElement", 0x01, {276}},
        {"DOM1_RWAttr_HTMLTableCaptionElement", 0x01, {323}},
        {"DOM1_RWAttr_HTMLTableSectionElement", 0x01, {325}},
        {"DOM1_RWAttr_SimpleList", 0x01, {273}},
        {"DOM1_RWAttr_SimpleObj", 0x01, {512, 2}},
        {"DOM1_RWAttr_SimpleObj_script", 0x01, {}},
        {"DOM1_RWAttr_boolean", 0x01, {}},
        {"DOM1_RWAttr_boolean_disabled", 0x01, {}},
        {"DOM1_RWAttr_boolean_exist", 0x01, {}},
        {"DOM1_RWAttr_long", 0x11, {}},
        {"DOM1_RWAttr_long_IE", 0x11, {}},
        {"DOM1_RWAttr_long_attr", 0x11, {}},
        {"DOM1_RWAttr_long_nth", 0x11, {}},
        {"DOM1_RWAttr_long_offset", 0x11, {}},
    };
    // Covers the whole vocabulary, where the test before this one takes samples. In return the
    // check on the yield is looser: any interface of the family's list passes, so "options"
    // yielding 273 instead of 274 would be caught by the earlier rows and not by this loop.
    for (const char* name : kVocabulary) {
        SCOPED_TRACE(name);
        const TDOMAttrRecord* record = Attr(name);
        const Family* family = nullptr;
        // Family names are compared by their text, not by pointer. The names in the table differ
        // from one another, so at most one entry matches and the order of the table is of no
        // account.
        for (const Family& f : families)
            if (std::strcmp(f.fName, TDOM1_FamilyName(record)) == 0)
                family = &f;
        ASSERT_NE(family, nullptr);
        // The family of "location" has kind 0x01, as "style" shows, but "location" itself is 0x09:
        // the string bit is added because a write takes a string, while a read still yields an
        // object of interface 2.
        EXPECT_EQ(record->fFlags, std::strcmp(name, "location") == 0 ? 0x09u : family->fKind);
        // An empty list demands exactly -1. A list with entries demands one of them, so -1 fails
        // there: an attribute of an object family must name what it yields.
        const int32_t result = TDOM1_ResultInterface(record);
        if (family->fYields.empty())
            EXPECT_EQ(result, -1);
        else
            EXPECT_NE(std::find(family->fYields.begin(), family->fYields.end(), result), family->fYields.end());
    }
    // The document's and elements' element lists are collections.
    for (const char* name : {"all", "anchors", "applets", "areas", "children", "elements", "embeds", "forms", "images",
                             "links", "tBodies"})
        EXPECT_EQ(TDOM1_ResultInterface(Attr(name)), 273) << name;
}

// Checks the attribute-to-interface sets from three sides: chosen pairs that must or must not be
// there, the shape of each set, and the total number of carriers for a few attributes. The totals
// catch a stray or missing bit that the chosen pairs do not touch.
TEST(DOM1AttrModuleTest, InterfacesCarryTheAttributesOfTheirGroupsAndTheirOwn)
{
    // One interface and attribute pair with the expected answer. fInterface is the full id, from
    // 256 up, not the bit index.
    struct Row {
        int32_t fInterface;
        const char* fName;
        bool fCarried;
    };
    // Rows expecting false stand beside those expecting true, so that a set with too many bits
    // fails as well as one with too few. The false rows mostly pick close relatives: 275 has
    // "onclick" but not "onload", and 274 has "selectedIndex" while 273 does not.
    const Row rows[] = {
        // `text` is the title's, body's, option's and script's alone.
        {280, "text", true}, {285, "text", true}, {289, "text", true}, {321, "text", true},
        {313, "text", false}, {276, "text", false}, {275, "text", false}, {265, "text", false},
        {285, "tagName", true}, {264, "tagName", true}, {276, "tagName", true}, {330, "tagName", true},
        {258, "tagName", false}, {263, "tagName", false},
        {291, "rows", true}, {322, "rows", true}, {325, "rows", true}, {328, "rows", true}, {326, "rows", false},
        {260, "length", true}, {261, "length", true}, {262, "length", true}, {267, "length", true},
        {274, "length", true}, {286, "length", true}, {287, "length", true}, {264, "length", false},
        {272, "length", false}, {290, "length", false},
        // Every node, and nothing that is no node.
        {257, "nodeName", true}, {331, "textContent", true}, {271, "parentNode", true},
        {256, "nodeName", false}, {260, "childNodes", false}, {273, "firstChild", false},
        {274, "attributes", false},
        // HTML elements, and with the HTML document the mouse and key handlers and title.
        {330, "innerHTML", true}, {276, "style", true}, {275, "innerHTML", false}, {264, "children", false},
        {275, "onclick", true}, {275, "title", true}, {258, "onclick", false}, {331, "title", false},
        {275, "onload", false}, {285, "onload", true}, {314, "onload", true}, {276, "onblur", false},
        {290, "onselect", true}, {286, "onsubmit", true},
        // Each interface's own.
        {263, "value", true}, {268, "name", true}, {269, "name", false}, {272, "target", true},
        {274, "selectedIndex", true}, {273, "selectedIndex", false}, {331, "activeElement", true},
        {275, "location", true}, {258, "location", false}, {307, "width", true}, {308, "clear", true},
        {309, "size", true}, {318, "src", false}, {318, "name", false}, {329, "contentWindow", true},
        {328, "contentWindow", false}, {316, "valueType", true}, {327, "noWrap", true}, {326, "cells", true},
    };
    // A failure prints the pair as id and name, such as "285.text".
    for (const Row& row : rows)
        EXPECT_EQ(Carries(row.fInterface, row.fName), row.fCarried) << row.fInterface << "." << row.fName;

    // Every attribute has its carriers; no bit past the last interface.
    for (const char* name : kVocabulary) {
        // A set is three 32-bit words, 96 bits for 76 interfaces. The first two words hold indexes
        // 0 to 63 and the third holds 64 to 75, which are its low 12 bits.
        const TDOMAttrRecord* record = Attr(name);
        EXPECT_TRUE(record->fInterfaces[0] || record->fInterfaces[1] || record->fInterfaces[2]) << name;
        // Shifting by 76 - 64 = 12 drops the bits in use, so anything left is a bit for an
        // interface that does not exist. When the number of interfaces changes, the 76 here has to
        // change with it.
        EXPECT_EQ(record->fInterfaces[2] >> (76 - 64), 0u) << name;
    }
    // Counts an attribute's carriers by asking for each id from 256 to 331, both ends included,
    // which is 76 interfaces.
    const auto count = [](const char* name) {
        int32_t n = 0;
        for (int32_t id = 256; id <= 331; ++id)
            n += Carries(id, name) ? 1 : 0;
        return n;
    };
    // 71 is the 76 interfaces less 256, 260, 261, 273 and 274, which are not nodes.
    EXPECT_EQ(count("nodeType"), 71);
    // 55 is the size of the id range 276 to 330, the HTML elements.
    EXPECT_EQ(count("className"), 55);
    // The 55 HTML elements and the HTML document, 275, make 56.
    EXPECT_EQ(count("ondblclick"), 56);
    // Also 56, but by another route: the 55 HTML elements and the plain element, 264, which has a
    // tag name though it lacks the HTML handlers.
    EXPECT_EQ(count("tagName"), 56);
    // The four are 280, 285, 289 and 321, the ones the rows above expect to be carriers.
    EXPECT_EQ(count("text"), 4);
}

// Follows one attribute of one interface through the tables: the name gives token 203, interface
// id 285 gives index 29, and index 29 is word 0, bit 29 of the record's set.
TEST(DOM1AttrModuleTest, ReadingTagNameOfTheBodyFindsItsRecordAndBit)
{
    const TDOMAttrRecord* record = Attr("tagName");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fToken, 203);
    // Reads the bit directly, so the layout itself is fixed: index n sits in word n / 32 at bit n
    // % 32, counted from the lowest bit. The next check asks fIsMember for the same bit, and the
    // two have to agree.
    EXPECT_NE(record->fInterfaces[0] & (1u << 29), 0u) << "HTMLBodyElement is index 29";
    EXPECT_TRUE(kTDOM1Module.fIsMember(record->fInterfaces, 29));
    EXPECT_STREQ(TDOM1_FamilyName(record), "DOM1_ROAttr_DOMString_tagName");
    EXPECT_STREQ(kTDOM1Module.fNames[29], "HTMLBodyElement");
}

// Checks the hierarchy as it is stored, node type, parent and derived set for each interface, and
// then the answers DOMIF_IsKindOf gives for pairs of ids.
TEST(DOM1AttrModuleTest, InterfaceRecordsGiveNodeTypeParentAndWhatIsAKindOfThem)
{
    // Has to hold before the names are read, since index 75 is valid only with 76 interfaces.
    ASSERT_EQ(kTDOM1Module.fInterfaceCount, 76);
    EXPECT_STREQ(kTDOM1Module.fNames[0], "DOMImplementation");
    EXPECT_STREQ(kTDOM1Module.fNames[75], "XMLDocument");
    // fParent is an interface id like fId, not an index, and is -1 at a root. fNodeType is -1 for
    // an interface that has no node type of its own.
    struct Row {
        int32_t fId;
        int32_t fNodeType;
        int32_t fParent;
    };
    // The node types are the DOM's numbers, such as 1 for an element and 9 for a document. An
    // interface may have a parent and still no node type: 262 stands between 259 and its children
    // 265 and 266. Chains can be longer, as 267 has parent 265, which has parent 262, which has
    // parent 259.
    const Row rows[] = {
        {256, -1, -1}, {257, 11, 259}, {258, 9, 259}, {259, -1, -1}, {260, -1, -1}, {261, -1, -1},
        {262, -1, 259}, {263, 2, 259}, {264, 1, 259}, {265, 3, 262}, {266, 8, 262}, {267, 4, 265},
        {268, 10, 259}, {269, 12, 259}, {270, 6, 259}, {271, 5, 259}, {272, 7, 259}, {273, -1, -1},
        {274, -1, -1}, {275, 9, 258}, {276, 1, 264}, {277, 1, 276}, {300, 1, 276}, {330, 1, 276},
        {331, 9, 258},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fId);
        // The info table is indexed from 0, so the id loses its base of 256 here, while the parent
        // stored in the entry keeps it.
        const TDOMIfInfo& info = kTDOM1Module.fInfo[row.fId - 256];
        EXPECT_EQ(info.fNodeType, row.fNodeType);
        EXPECT_EQ(info.fParent, row.fParent);
        // An interface is a member of its own derived set, so a membership test also answers true
        // for an object of exactly that interface.
        EXPECT_TRUE(kTDOM1Module.fIsMember(info.fDerived, row.fId - 256)) << "itself";
    }
    // DOMIF_IsKindOf takes a bind class and not a module, so an empty class gets the modules
    // installed before the first question is put to it.
    TDOMBindClass klass{};
    TDOM1_InstallModules(&klass);
    // One question: is fB a kind of fA? The order matters, as the answer is true in one direction
    // only for two different interfaces.
    struct Kind {
        int32_t fB, fA;
        tova_bool fKind;
    };
    // The true rows include indirect ancestors: 267 is a kind of 262 by way of 265. The false rows
    // include siblings (331 and 275 both derive from 258), a parent asked about its child (258 of
    // 275, 262 of 265), and interfaces that share no ancestor, such as 273 and 259.
    const Kind kinds[] = {
        {285, 264, tova_true}, {285, 259, tova_true}, {285, 276, tova_true}, {265, 262, tova_true},
        {267, 262, tova_true}, {267, 259, tova_true}, {331, 258, tova_true}, {331, 275, tova_false},
        {275, 258, tova_true}, {258, 275, tova_false}, {263, 262, tova_false}, {273, 259, tova_false},
        {274, 273, tova_false}, {256, 259, tova_false}, {262, 265, tova_false},
    };
    for (const Kind& kind : kinds)
        EXPECT_EQ(DOMIF_IsKindOf(&klass, kind.fB, kind.fA), kind.fKind) << kind.fB << " of " << kind.fA;
}

// Finds the level-0 module's sizes from the edges of its lookups: the last valid index must give a
// record and the next one null. That makes 184 attributes, 0 to 183, and 53 methods, 0 to 52.
TEST(DOM0ModuleTest, CountsItsAttributesMethodsAndInterfaces)
{
    EXPECT_EQ(kTDOM0Module.fInterfaceCount, 17);
    TDOMAttrHandler handler = nullptr;
    EXPECT_NE(kTDOM0Module.fAttrLookup(&kTDOM0Module, nullptr, 183, &handler), nullptr);
    EXPECT_EQ(kTDOM0Module.fAttrLookup(&kTDOM0Module, nullptr, 184, &handler), nullptr);
    TJSNative routine = nullptr;
    const TDOMMethodRecord* first = kTDOM0Module.fMethodLookup(&kTDOM0Module, nullptr, 0, &routine);
    const TDOMMethodRecord* last = kTDOM0Module.fMethodLookup(&kTDOM0Module, nullptr, 52, &routine);
    // Both records are checked before their names are read. The names at the two ends also show a
    // shifted table that still has the right size.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(first->fName, "AddFavorite");
    EXPECT_STREQ(last->fName, "version");
    EXPECT_EQ(kTDOM0Module.fMethodLookup(&kTDOM0Module, nullptr, 53, &routine), nullptr);
}

// The level-1 method records: each one of the method table's names with
// its declared length, walked by index in byte order of the names.
TEST(DOM1MethodModuleTest, RecordsStandInByteOrderWithTheirLengths)
{
    // A method's name and the argument count that its record must declare.
    struct Method {
        const char* fName;
        int32_t fLength;
    };
    const Method table[] = {
    {"add", 2}, {"addEventListener", 3}, {"appendChild", 1}, {"appendData", 1}, {"attachEvent", 2}, {"blur", 0},
    {"clear", 0}, {"click", 0}, {"cloneNode", 1}, {"close", 0}, {"contains", 1}, {"createAttribute", 1},
    {"createAttributeNS", 2}, {"createCDATASection", 1}, {"createCaption", 0}, {"createComment", 1},
    {"createDocument", 3}, {"createDocumentFragment", 0}, {"createDocumentType", 3}, {"createElement", 1},
    {"createElementNS", 2}, {"createEntityReference", 1}, {"createEvent", 1}, {"createProcessingInstruction", 2},
    {"createTFoot", 0}, {"createTHead", 0}, {"createTextNode", 1}, {"deleteCaption", 0}, {"deleteCell", 1},
    {"deleteData", 2}, {"deleteRow", 1}, {"deleteTFoot", 0}, {"deleteTHead", 0}, {"detachEvent", 2},
    {"dispatchEvent", 1}, {"focus", 0}, {"getAdjacentText", 1}, {"getAttribute", 1}, {"getAttributeNS", 2},
    {"getAttributeNode", 1}, {"getAttributeNodeNS", 2}, {"getBoxObjectFor", 1}, {"getElementById", 1},
    {"getElementsByName", 1}, {"getElementsByTagName", 1}, {"getElementsByTagNameNS", 2}, {"getNamedItem", 1},
    {"getNamedItemNS", 2}, {"hasAttribute", 1}, {"hasAttributeNS", 2}, {"hasAttributes", 0}, {"hasChildNodes", 0},
    {"hasFeature", 2}, {"hasFocus", 0}, {"importNode", 2}, {"insertAdjacentElement", 2}, {"insertAdjacentHTML", 2},
    {"insertAdjacentText", 2}, {"insertBefore", 2}, {"insertCell", 1}, {"insertData", 2}, {"insertRow", 1},
    {"isSupported", 2}, {"item", 1}, {"namedItem", 1}, {"normalize", 0}, {"open", 0}, {"remove", 1},
    {"removeAttribute", 1}, {"removeAttributeNS", 2}, {"removeAttributeNode", 1}, {"removeChild", 1},
    {"removeEventListener", 3}, {"removeNamedItem", 1}, {"removeNamedItemNS", 2}, {"replaceAdjacentText", 2},
    {"replaceChild", 2}, {"replaceData", 3}, {"reset", 0}, {"select", 0}, {"setAttribute", 2}, {"setAttributeNS", 3},
    {"setAttributeNode", 1}, {"setAttributeNodeNS", 1}, {"setNamedItem", 1}, {"setNamedItemNS", 1}, {"splitText", 1},
    {"submit", 0}, {"substringData", 2}, {"toString", 0}, {"valueOf", 0}, {"write", 1}, {"writeln", 1},
    };
    // Starts empty, which sorts before any real name, so the first record passes the order check
    // without a special case.
    std::string previous;
    int32_t index = 0;
    TJSNative routine = nullptr;
    // Walks by index until the lookup gives null, so the table's size is found and not assumed. A
    // record that is too many is still visited and fails the search below.
    while (const TDOMMethodRecord* record = kTDOM1Module.fMethodLookup(&kTDOM1Module, nullptr, index, &routine)) {
        SCOPED_TRACE(record->fName);
        // The comparison is strict, so a duplicate name fails as well as one out of order. Byte
        // order puts capitals before small letters: "createCDATASection" precedes "createCaption"
        // because 'D' (0x44) is less than 'a' (0x61).
        EXPECT_LT(previous, std::string(record->fName));
        previous = record->fName;
        const Method* found = nullptr;
        // The search goes by name, so the order in which the table above is written does not
        // matter; the order of the records is checked by the comparison with the previous name.
        for (const Method& method : table)
            if (std::strcmp(method.fName, record->fName) == 0)
                found = &method;
        ASSERT_NE(found, nullptr) << "not a method of the table";
        EXPECT_EQ(record->fArgCount, found->fLength);
        EXPECT_NE(routine, nullptr);
        TJSNative by_name = nullptr;
        // Looking the record's own name up must lead back to the same record and routine, so the
        // search by name and the walk by index cannot drift apart.
        EXPECT_EQ(kTDOM1Module.fMethodLookup(&kTDOM1Module, record->fName, int32_t(std::strlen(record->fName)),
                                             &by_name),
                  record);
        EXPECT_EQ(by_name, routine);
        ++index;
    }
    // Completes the proof that records and table hold the same names: the walk has shown that the
    // records are distinct and that each is in the table, so equal counts leave no table entry
    // without a record.
    EXPECT_EQ(index, int32_t(std::size(table)));
    // The 11 letters of "appendChild" with a small c must not match: method names respect case
    // too.
    EXPECT_EQ(kTDOM1Module.fMethodLookup(&kTDOM1Module, "appendchild", 11, &routine), nullptr);
}

// Base for the tests that run scripts in an opened page. It adds access to the browser's bind
// class, where the debug print is installed, and removes that print after each test.
class DOMAttrModulePageTest : public DOMScriptPageTest {
protected:
    TDOMBindClass* Klass() { return &fBrowser.fScriptEngineClass.fBind; }
    void TearDown() override
    {
        // The hooks are cleared before the base class tears the page down, so that nothing done
        // during teardown is sent to the test's print function. This is harmless for tests that
        // installed none, and it also runs after a test that stopped early.
        TDOMBindClass_InstallDebugHooks(Klass(), nullptr, nullptr);
        DOMScriptPageTest::TearDown();
    }
};

// The page most tests below open. The expectations depend on its details: one form with three
// controls that count (s, ta and i, not the label), a select with one option, a table with one
// row, and a paragraph with a single text child "t". No whitespace stands between the elements,
// and the body has no attributes. A change here can alter expected values in several tests.
constexpr const char* kManyElements =
    "<form id=f><select id=s><option id=o>x</select><textarea id=ta rows=2></textarea>"
    "<input id=i type=checkbox><label id=lb for=i>l</label></form>"
    "<table id=tb><caption>c</caption><thead id=th><tr id=r><td id=c>1</td></tr></thead></table>"
    "<a id=a href='http://a.example/x?q#h'>a</a><img id=im><frameset id=fs cols=10></frameset>"
    "<iframe id=if></iframe><ul id=ul></ul><meta id=m http-equiv=x><p id=p>t</p>";

// Shows from script what the 0x04 kinds mean: the same attribute name takes a write on one
// interface and ignores it on another. An ignored write raises no error, as each script goes on to
// read the value back.
TEST_F(DOMAttrModulePageTest, ProbesAnswerWritabilityByInterface)
{
    Open("http://a.example/d.html", kManyElements);
    // The rows run in order and share their variables: the row that sets s.options.length uses the
    // s declared in the row before it, and finds the three options made there. The first result,
    // "object1", is the type name joined to the length, one row. The form keeps its length of 3,
    // its number of controls, and the text node keeps 3 for 'abc'.
    const ScriptRow rows[] = {
        // `rows`: a table's and a section's are collections and keep them.
        {"var t = document.getElementById('tb'); t.rows = 5; typeof t.rows + t.rows.length", "object1"},
        {"var h = document.getElementById('th'); h.rows = 5; typeof h.rows", "object"},
        {"var x = document.getElementById('ta'); x.rows = 7; x.rows", "7"},
        // `length`: only a select and its options take a write.
        {"var s = document.getElementById('s'); s.length = 3; s.length + ',' + s.options.length", "3,3"},
        {"s.options.length = 1; s.length", "1"},
        {"document.forms.length = 5; document.forms.length", "1"},
        {"var f = document.getElementById('f'); f.length = 9; f.length", "3"},
        {"var n = document.createTextNode('abc'); n.length = 1; n.length", "3"},
        {"document.getElementById('p').childNodes.length = 4; document.getElementById('p').childNodes.length", "1"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// When an interface does not carry an attribute, a script's write to that name must behave as on
// any plain object, and a read before the write gives undefined.
TEST_F(DOMAttrModulePageTest, AnAttributeAnInterfaceDoesNotCarryIsAnOwnProperty)
{
    Open("http://a.example/d.html", kManyElements);
    EXPECT_EQ(Run("var a = document.getElementById('a'); typeof a.text"), "undefined");
    // Reads the text child as well, to show that the write made a property on the object and left
    // the document's text at "a". The variable a comes from the script run just before.
    EXPECT_EQ(Run("a.text = 'own'; a.text + ',' + a.firstChild.data"), "own,a");
    EXPECT_EQ(Run("document.getElementById('o').text"), "x");
    EXPECT_EQ(Run("document.body.tagName"), "BODY");
    EXPECT_EQ(Run("typeof document.tagName + typeof document.implementation.tagName"), "undefinedundefined");
    // Every node carries `attributes`; only an element has a map.
    EXPECT_EQ(Run("document.attributes === null && document.createTextNode('t').attributes === null &&"
                  " document.createComment('c').attributes === null && document.body.attributes.length === 0"),
              "true");
}

// One read of a representative attribute of each family, and the family's
// name in the trace line it prints.
TEST_F(DOMAttrModulePageTest, EachFamilyNamesItselfInTheTraceLine)
{
    // The page is opened and the helper g defined before the print is installed, so neither adds
    // to the trace. The 0 at the end of the script gives it a known result to compare.
    Open("http://a.example/d.html", kManyElements);
    EXPECT_EQ(Run("function g(id) { return document.getElementById(id); } 0"), "0");
    // A script that reads one attribute, and what the trace must say about it. fAttribute starts
    // with the interface of the object itself, not of the ancestor that declares the attribute:
    // nodeName on a paragraph is "HTMLParagraphElement.nodeName". fFamily is the family whose
    // routine does the work, which can differ from the record's family: contentWindow is recorded
    // under DOM1_ROAttr_Window but traced as DOM1_ROAttr_boolean.
    const struct {
        const char* fSource;
        const char* fAttribute;
        const char* fFamily;
    } rows[] = {
        {"g('ta').rows", "HTMLTextAreaElement.rows", "DOM1_MixAttr_DOMString_HTMLCollection_long_rows"},
        {"g('a').href", "HTMLAnchorElement.href", "DOM1_MixAttr_DOMString_href"},
        {"g('i').name", "HTMLInputElement.name", "DOM1_MixAttr_DOMString_name"},
        {"g('a').target", "HTMLAnchorElement.target", "DOM1_MixAttr_DOMString_target"},
        {"g('o').text", "HTMLOptionElement.text", "DOM1_MixAttr_DOMString_text"},
        {"g('i').type", "HTMLInputElement.type", "DOM1_MixAttr_DOMString_type"},
        {"document.compatMode", "HTMLDocument.compatMode", "DOM1_ROAttr_DOMString"},
        {"document.lastModified", "HTMLDocument.lastModified", "DOM1_ROAttr_DOMString_attr"},
        {"g('p').nodeName", "HTMLParagraphElement.nodeName", "DOM1_ROAttr_DOMString_nodeName"},
        {"g('p').tagName", "HTMLParagraphElement.tagName", "DOM1_ROAttr_DOMString_tagName"},
        {"document.referrer", "HTMLDocument.referrer", "DOM1_ROAttr_DOMString_url"},
        {"g('p').ownerDocument", "HTMLParagraphElement.ownerDocument", "DOM1_ROAttr_Document"},
        {"document.documentElement", "HTMLDocument.documentElement", "DOM1_ROAttr_Element"},
        {"g('s').form", "HTMLSelectElement.form", "DOM1_ROAttr_HTMLFormElement"},
        {"g('p').offsetParent", "HTMLParagraphElement.offsetParent", "DOM1_ROAttr_Node"},
        {"g('p').parentNode", "HTMLParagraphElement.parentNode", "DOM1_ROAttr_Node"},
        {"document.anchors", "HTMLDocument.anchors", "DOM1_ROAttr_SimpleList"},
        {"g('p').attributes", "HTMLParagraphElement.attributes", "DOM1_ROAttr_SimpleList"},
        {"g('p').childNodes", "HTMLParagraphElement.childNodes", "DOM1_ROAttr_SimpleList"},
        {"document.plugins", "HTMLDocument.plugins", "DOM1_ROAttr_SimpleList"},
        {"document.implementation", "HTMLDocument.implementation", "DOM1_ROAttr_SimpleObj"},
        {"document.styleSheets", "HTMLDocument.styleSheets", "DOM1_ROAttr_SimpleObj"},
        {"g('p').currentStyle", "HTMLParagraphElement.currentStyle", "DOM1_ROAttr_SimpleObj"},
        {"g('if').contentWindow", "HTMLIFrameElement.contentWindow", "DOM1_ROAttr_boolean"},
        {"g('im').complete", "HTMLImageElement.complete", "DOM1_ROAttr_boolean"},
        {"g('p').offsetTop", "HTMLParagraphElement.offsetTop", "DOM1_ROAttr_long_offset"},
        {"g('s').length", "HTMLSelectElement.length", "DOM1_ROAttr_long_unsignedlong"},
        {"g('p').nodeType", "HTMLParagraphElement.nodeType", "DOM1_ROAttr_unsignedshort"},
        {"document.domain", "HTMLDocument.domain", "DOM1_RWAttr_DOMString"},
        {"g('p').innerHTML", "HTMLParagraphElement.innerHTML", "DOM1_RWAttr_DOMString_HTML"},
        {"g('p').id", "HTMLParagraphElement.id", "DOM1_RWAttr_DOMString_attr"},
        {"g('p').align", "HTMLParagraphElement.align", "DOM1_RWAttr_DOMString_attr_vl"},
        {"g('c').ch", "HTMLTableCellElement.ch", "DOM1_RWAttr_DOMString_cnAttrCh"},
        {"g('c').chOff", "HTMLTableCellElement.chOff", "DOM1_RWAttr_DOMString_cnAttrChOff"},
        {"g('f').acceptCharset", "HTMLFormElement.acceptCharset", "DOM1_RWAttr_DOMString_cnAttrCharset"},
        {"g('p').className", "HTMLParagraphElement.className", "DOM1_RWAttr_DOMString_cnAttrClass"},
        {"g('m').httpEquiv", "HTMLMetaElement.httpEquiv", "DOM1_RWAttr_DOMString_cnAttrHttp"},
        {"g('p').firstChild.data", "Text.data", "DOM1_RWAttr_DOMString_data"},
        {"g('ta').defaultValue", "HTMLTextAreaElement.defaultValue", "DOM1_RWAttr_DOMString_defaultValue"},
        {"g('lb').htmlFor", "HTMLLabelElement.htmlFor", "DOM1_RWAttr_DOMString_htmlFor"},
        {"g('a').hash", "HTMLAnchorElement.hash", "DOM1_RWAttr_DOMString_loc"},
        {"g('ta').cols", "HTMLTextAreaElement.cols", "DOM1_RWAttr_DOMString_long_attr"},
        {"g('im').height", "HTMLImageElement.height", "DOM1_RWAttr_DOMString_long_height"},
        {"g('s').size", "HTMLSelectElement.size", "DOM1_RWAttr_DOMString_long_unsignedlong_attr"},
        {"g('i').value", "HTMLInputElement.value", "DOM1_RWAttr_DOMString_long_value"},
        {"g('im').width", "HTMLImageElement.width", "DOM1_RWAttr_DOMString_long_width"},
        {"g('p').nodeValue", "HTMLParagraphElement.nodeValue", "DOM1_RWAttr_DOMString_nodeValue"},
        {"g('p').title", "HTMLParagraphElement.title", "DOM1_RWAttr_DOMString_title"},
        {"g('im').src", "HTMLImageElement.src", "DOM1_RWAttr_DOMString_uri"},
        {"document.body", "HTMLDocument.body", "DOM1_RWAttr_HTMLElement"},
        {"g('tb').caption", "HTMLTableElement.caption", "DOM1_RWAttr_HTMLTableCaptionElement"},
        {"g('tb').tHead", "HTMLTableElement.tHead", "DOM1_RWAttr_HTMLTableSectionElement"},
        {"g('r').cells", "HTMLTableRowElement.cells", "DOM1_RWAttr_SimpleList"},
        {"document.location", "HTMLDocument.location", "DOM1_RWAttr_SimpleObj"},
        {"g('p').style", "HTMLParagraphElement.style", "DOM1_RWAttr_SimpleObj"},
        {"g('p').onclick", "HTMLParagraphElement.onclick", "DOM1_RWAttr_SimpleObj_script"},
        {"g('i').checked", "HTMLInputElement.checked", "DOM1_RWAttr_boolean"},
        {"g('i').disabled", "HTMLInputElement.disabled", "DOM1_RWAttr_boolean_disabled"},
        {"g('ul').compact", "HTMLUListElement.compact", "DOM1_RWAttr_boolean_exist"},
        {"g('s').selectedIndex", "HTMLSelectElement.selectedIndex", "DOM1_RWAttr_long"},
        {"g('p').clientWidth", "HTMLParagraphElement.clientWidth", "DOM1_RWAttr_long_IE"},
        {"g('i').tabIndex", "HTMLInputElement.tabIndex", "DOM1_RWAttr_long_attr"},
        {"g('r').rowIndex", "HTMLTableRowElement.rowIndex", "DOM1_RWAttr_long_nth"},
        {"g('p').scrollLeft", "HTMLParagraphElement.scrollLeft", "DOM1_RWAttr_long_offset"},
    };
    TDOMBindClass_InstallDebugHooks(Klass(), DOMTestPrint, nullptr);
    for (const auto& row : rows) {
        // Emptied for each row, so that a line left by an earlier read cannot satisfy this one.
        gDOMPrinted.clear();
        (void)Run(row.fSource);
        // The line end is part of the text searched for, which makes the family name match in
        // full: a line naming DOM1_RWAttr_boolean_disabled does not pass for DOM1_RWAttr_boolean.
        const std::string line = std::string(row.fAttribute) + ", DOMBind::attribute " + row.fFamily + "\r\n";
        const std::string printed = DOMPrintedText();
        // The line is searched for within the text and not compared with all of it, because a
        // script may trace more than the attribute under test: g('p').firstChild.data also reads
        // firstChild. The second check then looks for the same attribute after the line just
        // found; the ", " at its end keeps a longer attribute name from counting.
        EXPECT_NE(printed.find(line), std::string::npos) << row.fSource << "\n" << printed;
        // One line per read, not one more for each routine the family calls.
        EXPECT_EQ(printed.find(std::string(row.fAttribute) + ", ", printed.find(line) + 1), std::string::npos)
            << printed;
    }
}

// With the debug print installed, a level-1 method traces its own name, once
// a call, also where another method's routine serves it.
TEST_F(DOMAttrModulePageTest, ALevelOneMethodTracesItsOwnNameOnceACall)
{
    Open("http://a.example/d.html", kManyElements);
    // The paragraph and the attribute node are made before the print is installed, so
    // getElementById and createAttribute do not show up among the traced names.
    Run("var p = document.getElementById('p'), a = document.createAttribute('lang');");
    // Here the second member of a row is the expected list of traced methods, not the script's
    // result. The rows share p and a, and the order matters: the earlier rows put the `lang`
    // attribute on p, and the last one removes it.
    const ScriptRow rows[] = {
        {"p.isSupported('HTML', '1.0')", "isSupported()"},
        {"document.implementation.hasFeature('HTML', '1.0')", "hasFeature()"},
        {"p.valueOf()", "valueOf()"},
        {"p.toString()", "toString()"},
        {"p.setAttributeNode(a)", "setAttributeNode()"},
        {"p.setAttributeNodeNS(a)", "setAttributeNodeNS()"},
        {"p.attributes.setNamedItemNS(a)", "setNamedItemNS()"},
        {"p.attributes.setNamedItem(a)", "setNamedItem()"},
        {"p.attributes.removeNamedItemNS(null, 'lang')", "removeNamedItemNS()"},
    };
    TDOMBindClass_InstallDebugHooks(Klass(), DOMTestPrint, nullptr);
    for (const ScriptRow& row : rows) {
        SCOPED_TRACE(row.fSource);
        gDOMPrinted.clear();
        (void)Run(row.fSource);
        // Compares the whole list of traced names, so a method traced twice, or traced under the
        // name of the routine that serves it, fails just as a missing one does.
        EXPECT_EQ(DOMTracedMethods(), row.fResult);
    }
}

// Takes methods off one object and calls them with another as receiver. A fitting receiver works
// even if it is a different object, while window, navigator, a plain object and null each give a
// TypeError that the script can catch.
TEST_F(DOMAttrModulePageTest, ALevelOneMethodRefusesAReceiverOfAnotherModule)
{
    Open("http://a.example/d.html", kManyElements);
    // The first and last rows are the counterparts that must succeed, so a method that refused
    // everything would fail here. In the rows that end in 'ran', that word would be the result if
    // the call went through without an exception.
    const ScriptRow rows[] = {
        {"document.getElementById.call(document, 'p').id", "p"},
        {"try { document.getElementById.call(window, 'p'); 'ran' } catch (e) { e.name }", "TypeError"},
        {"try { document.createElement.call({}, 'p'); 'ran' } catch (e) { e.name }", "TypeError"},
        {"try { document.body.appendChild.call(null, document.createElement('b')); 'ran' } catch (e) { e.name }",
         "TypeError"},
        {"try { document.body.hasChildNodes.call(navigator) } catch (e) { e.name }", "TypeError"},
        {"document.body.hasChildNodes.call(document.getElementById('p'))", "true"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// A write to window.name is dropped without an error while the pane has either frameset flag, and
// works again once the flag is gone.
TEST_F(DOMAttrModulePageTest, AFramesetPanesWindowKeepsItsNameAgainstAWrite)
{
    Open("http://a.example/d.html");
    EXPECT_EQ(Run("window.name = 'first'; window.name"), "first");
    // Each flag is tried by itself, to show that one alone is enough. The casts give both list
    // entries the same type, which the braced list needs.
    for (const uint32_t flag : {uint32_t(TOVA_PANE_FRAMESET), uint32_t(TOVA_PANE_FRAMESET_NEST)}) {
        SCOPED_TRACE(flag);
        // Sets the flag on top of the page's other flags, which stay as the page load left them.
        fRoot->fPage.fFlags |= flag;
        EXPECT_EQ(Run("window.name = 'second'; window.name"), "first");
        // Cleared again before the next round, so that the second flag is not tested with the
        // first still set, and so that the final write below meets a pane with neither.
        fRoot->fPage.fFlags &= ~flag;
    }
    // Shows that the earlier refusals came from the flags and were not lasting: the same window
    // takes a new name now.
    EXPECT_EQ(Run("window.name = 'third'; window.name"), "third");
}

}  // namespace
