// The level-1 attribute table and module procedures, the shared page reads
// of the level-1 routines, and the families of the node tree, the
// document, collections, lengths, geometry and event handlers.
#include "tova/libwww/dom/tova_dom1_attr.h"

#include <cstring>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "kernel/tova/libwww/dom/tova_dom_colour_text.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/css/tova_css_tables.h"
#include "tova/libwww/dom/tova_dom1_private.h"
#include "tova/libwww/dom/tova_dom_event.h"

namespace tova2 {

const TDOM1PageProcs* gTova2DOM1Page = nullptr;

// ---- Shared reads ---------------------------------------------------------------------------------
namespace dom1 {

TDOMPane* PaneOf(TJSThread* state, TJSObject object) { return TDOMObj_GetPane(state->fClass, object); }

TPageOutline* OutlineOf(TJSThread* state, TJSObject object)
{
    TDOMPane* pane = PaneOf(state, object);
    return pane ? pane->fOutline : nullptr;
}

// Only a binding entry of the node type keeps an outline item in fKey2; a simple list keeps a
// token pointer there, as the options test in DOM1_ROAttr_long_unsignedlong shows. The type test
// therefore has to come before the cast, and objects of other kinds answer nil.
tova_pix ItemOf(TJSThread* state, TJSObject object)
{
    const TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, object);
    return entry && entry->fType == TOVA_DOM_BIND_TYPE_NODE ? tova_pix(entry->fKey2) : tova_pix_nil;
}

// Callers never get nil: without an installed table they get kNone, whose members are all nil. So
// a caller tests the single member it wants, as in Page()->fHeader, and not the table. The global
// is read on each call, so a table installed later takes effect at once.
const TDOM1PageProcs* Page()
{
    static const TDOM1PageProcs kNone{};
    return gTova2DOM1Page ? gTova2DOM1Page : &kNone;
}

// Tells the host which attribute was refused and answers 0, so a routine can end by returning this
// call. value is not touched; routines that want scripts to read null set it themselves and answer
// 1.
int32_t Unsupported(TDOMBind* bind, TJSObject object, const TDOMAttrRecord* record)
{
    TDOMBind_Message(bind, TOVA_DOM_MSG_NO_ATTRIBUTE, object, record->fToken.fName);
    return 0;
}

// Used where page data a routine needs is not there yet, such as the page input of a control. It
// asks the thread to break and answers 0 with value left as it was, so a 0 from a routine does not
// by itself mean an error.
int32_t Wait(TJSThread* state)
{
    TJSThread_RequestBreak(state);
    return 0;
}

// Makes a new script string from the bytes and hands its reference to value, so nothing is
// released here. A nil text gives an empty string whatever length says. When no string can be
// made, value becomes undefined and the answer is 0.
int32_t SetString(TJSThread* state, TDOMValue* value, const char* text, int32_t length)
{
    const TJSString s = TDOMBind_NewString(state, text ? text : "", text ? length : 0);
    if (!s) {
        TJSValue_SetUndefined(value);
        return 0;
    }
    TJSValue_SetString(value, s, text ? length : 0);
    return 1;
}

int32_t SetEmpty(TDOMBind* bind, TDOMValue* value)
{
    // The value takes over one reference while bind keeps its own, so the shared empty string is
    // retained first; without that, releasing the value would take away bind's reference.
    TJSValue_SetString(value, TJSString_Retain(bind->fEmpty), 0);
    return 1;
}

// Wraps an outline item as a script object in the window of object. A nil item is a normal result,
// as for the firstChild of an empty element, and reads as null with answer 1; 0 is left for a
// wrapper that could not be made. The root item gets the HTMLDocument interface, other items pass
// -1 as the type.
int32_t NodeOrNull(TDOMBind* bind, TJSThread* state, TJSObject object, tova_pix item, TDOMValue* value)
{
    TPageOutline* outline = OutlineOf(state, object);
    if (!item || !outline) {
        TJSValue_SetNull(value);
        return 1;
    }
    const int32_t type = item == outline->fTree.fRootPix ? TOVA_DOM1_HTMLDOCUMENT : -1;
    return TDOMBind_NewNodeObj(bind, state, TDOMObj_GetWindowPix(state->fClass, object), item, 0, type, value) != 0;
}

// Searches below top in document order and returns the first element of the kind; top itself is
// not tested. With top holding A (whose child is A1) and B, the order is A, A1, B.
tova_pix FindInside(TPageOutline* outline, tova_pix top, const char* kind)
{
    TTree* tree = &outline->fTree;
    for (tova_pix p = TTree_FirstChild(tree, top); p;) {
        if (TDOMUtil_ElementIs(outline, p, kind))
            return p;
        tova_pix next = TTree_FirstChild(tree, p);
        // With no child to go to, the walk climbs until an item has a next sibling. It starts at p
        // itself and stops at top before asking for top's sibling, which keeps the search from
        // running on into the rest of the document.
        for (tova_pix up = p; !next && up && up != top; up = TTree_Parent(tree, up))
            next = up == top ? tova_pix_nil : TTree_Next(tree, up);
        p = next;
    }
    return tova_pix_nil;
}

// The string returned is the caller's to release or to hand to a value, as
// DOM1_RWAttr_DOMString_nodeValue and DOM1_RWAttr_SimpleObj do. A failed conversion is recorded as
// a memory error on the thread, so those callers just answer 0.
TJSString TextOf(TJSThread* state, const TDOMValue* value)
{
    const TJSString s = TJSValue_ToString(value);
    if (!s)
        TJSThread_SetMemoryError(state);
    return s;
}

// Copies the text record out, so the tree item is locked only for the memcpy and the caller may
// change the tree afterwards. The kind test comes first because the copy takes the item for a
// TOutlineText, which holds for text items only.
tova_bool TextItem(TPageOutline* outline, tova_pix item, TOutlineText* out)
{
    if (!item || TPageOutline_KindOf(outline, item) != TOVA_OUTLINE_TYPEID_TEXT)
        return tova_false;
    std::memcpy(out, TTree_LockItem(&outline->fTree, item), sizeof *out);
    TTree_UnlockItem(&outline->fTree, item);
    return tova_true;
}

int32_t ColourText(TJSThread* state, TDOMValue* value, uint32_t colour)
{
    char text[12];
    return SetString(state, value, text, ::TDOMStyle_ColorText(colour, text));
}

// Reads a colour given as #rgb, #rrggbb or a keyword, with blanks and tabs at both ends ignored.
// The hexadecimal forms give 0xRRGGBB, a keyword gives its table value. *out is written only on
// success, and an empty or blank text fails.
tova_bool ParseColour(const char* text, int32_t length, uint32_t* out)
{
    while (length > 0 && (*text == ' ' || *text == '\t')) {
        ++text;
        --length;
    }
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    if (length > 0 && text[0] == '#') {
        // The length, with the # counted, must be 4 or 7. That also bounds the loop below to six
        // digits, the size of this array.
        uint32_t digits[6];
        if (length != 4 && length != 7)
            return tova_false;
        for (int32_t i = 1; i < length; ++i) {
            const char c = text[i];
            const int32_t d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F'                                ? c - 'A' + 10
                                                                                    : -1;
            if (d < 0)
                return tova_false;
            // The digits are kept apart so that both forms can be put together below: #1af holds
            // 1, 10 and 15, and times 0x11 they become 0x11, 0xaa and 0xff, the same 0x11aaff that
            // #11aaff gives by shifting its six digits.
            digits[i - 1] = uint32_t(d);
        }
        *out = length == 4 ? (digits[0] * 0x11u) << 16 | (digits[1] * 0x11u) << 8 | digits[2] * 0x11u
                           : digits[0] << 20 | digits[1] << 16 | digits[2] << 12 | digits[3] << 8 | digits[4] << 4 |
                                 digits[5];
        return tova_true;
    }
    const TCSSColorKeyword* named = length > 0 ? TColorName_Find(text, length) : nullptr;
    if (!named)
        return tova_false;
    *out = named->fColor;
    return tova_true;
}

const TDOMPageLayout* LayoutOf(TDOMPane* pane) { return pane && pane->fBrowser ? pane->fBrowser->fLayout : nullptr; }

// Tells whether item lies after the position up to which the page may be read, or has no order
// relative to it (APART). Without a pane, an outline, the page's procedure or a position the
// answer is false, so everything then counts as read.
tova_bool NotReadYet(TDOMPane* pane, tova_pix item)
{
    const tova_pix readable = pane && pane->fOutline && Page()->fReadablePosition ? Page()->fReadablePosition(pane)
                                                                                  : tova_pix_nil;
    if (!readable || !item)
        return tova_false;
    const int32_t order = TTree_ComparePosition(&pane->fOutline->fTree, item, TOVA_DOWN, readable, TOVA_DOWN);
    return order == TOVA_TREE_POSITION_AFTER || order == TOVA_TREE_POSITION_APART;
}

// Gives the option's zero-based place among the options of its select, found by climbing from the
// option's element. A select without a page input is passed over; the first one with an input
// decides, and if its chain lacks the option the answer is -1. *out_select is cleared first, so it
// is set only together with an index of 0 or more.
int32_t OptionIndex(TDOMPane* pane, TDOMPageInput* option, TDOMPageInput** out_select)
{
    if (out_select)
        *out_select = nullptr;
    TPageOutline* outline = pane ? pane->fOutline : nullptr;
    if (!outline || !pane->fInputOf)
        return -1;
    for (tova_pix p = TTree_Parent(&outline->fTree, option->fItem); p && p != outline->fTree.fRootPix;
         p = TTree_Parent(&outline->fTree, p)) {
        TDOMPageInput* select = TDOMUtil_ElementIs(outline, p, "select") ? pane->fInputOf(pane, p) : nullptr;
        if (!select)
            continue;
        int32_t index = 0;
        for (TDOMPageInput* o = select->fNextOption; o; o = o->fNextOption, ++index)
            if (o == option) {
                if (out_select)
                    *out_select = select;
                return index;
            }
        return -1;
    }
    return -1;
}

}  // namespace dom1

using namespace dom1;

// ---- The table ---------------------------------------------------------------------------------------
namespace {

// One bit per level-1 interface index, with room for 96; a table row uses it to say which
// interfaces have the attribute.
struct Mask {
    uint32_t fWords[3];
};

// n must lie from 0 to 95: index 37 sets bit 5 of word 1. The masks of the table are evaluated at
// compile time, so an index past the third word stops the build instead of writing outside the
// array.
constexpr void Set(Mask& m, int32_t n) { m.fWords[n / 32] |= 1u << (n % 32); }

// The whole mask of an interface: itself and every interface derived from it.
constexpr Mask Whole(int32_t index)
{
    Mask m{};
    switch (index) {
    case kIfNode:
        // Every interface counts as a node except the four named here. A new interface that is not
        // a node has to be added to this test, or it would gain childNodes, parentNode and the
        // other node attributes.
        for (int32_t n = 0; n < kIfCount; ++n)
            if (n != kIfDOMImplementation && n != kIfNodeList && n != kIfNamedNodeMap && n != kIfHTMLCollection)
                Set(m, n);
        break;
    case kIfElement:
        Set(m, kIfElement);
        // Works by position: everything from kIfHTMLElement to the end of the enumeration counts
        // as an HTML element. A new interface put at the end joins every mask made from Node,
        // Element or HTMLElement.
        for (int32_t n = kIfHTMLElement; n < kIfCount; ++n)
            Set(m, n);
        break;
    case kIfHTMLElement:
        for (int32_t n = kIfHTMLElement; n < kIfCount; ++n)
            Set(m, n);
        break;
    case kIfCharacterData:
        for (int32_t n : {kIfCharacterData, kIfText, kIfComment, kIfCDATASection})
            Set(m, n);
        break;
    case kIfText:
        Set(m, kIfText);
        Set(m, kIfCDATASection);
        break;
    case kIfDocument:
        Set(m, kIfDocument);
        Set(m, kIfHTMLDocument);
        break;
    default: Set(m, index); break;
    }
    return m;
}

// Joins the whole masks of the interfaces listed, so a row needs to name only the bases. Overlaps
// do no harm because the words are or-ed: kIfHTMLDocument with kIfHTMLElement gives the document's
// bit and those of all HTML elements.
constexpr Mask Of(std::initializer_list<int32_t> interfaces)
{
    Mask m{};
    for (int32_t i : interfaces) {
        const Mask w = Whole(i);
        for (int32_t k = 0; k < 3; ++k)
            m.fWords[k] |= w.fWords[k];
    }
    return m;
}

// Kind bits of a row, copied unchanged into the record's fKind. Each row takes exactly one of RW,
// RO and MIX, and adds S, N or neither: S on rows whose value is text, N on rows whose value is a
// number, neither on booleans, objects, collections and handlers.
constexpr uint32_t RW = 1, RO = 2, MIX = 4, S = 8, N = 16;

// The source form of one attribute. Infos() turns it into the record that lookups return;
// fRoutineName stays behind in this table and is read only by DOM1_RoutineName.
struct Row {
    const char* fName;
    uint32_t fKind;
    int32_t fResultIf;
    TDOMAttrProc fRoutine;
    const char* fRoutineName;
    Mask fMask;
};
// Expands to two initializers, the routine and its own name as text, so the name reported for a
// row cannot drift from the routine it calls.
#define FAM(routine) routine, #routine

// Marks rows that name no result interface. The others store interface ids, for which a level-1
// index first goes through IfId; the masks take the plain indexes, so the two must not be mixed.
constexpr int32_t kNone = -1;
constexpr int32_t kCollection = IfId(kIfHTMLCollection);
constexpr int32_t kNodeIf = IfId(kIfNode);

// Handler rows share one routine and differ in name and interfaces; the routine finds the event
// from the record through DOM1_EventOfAttr. A new handler therefore needs a line in kEvents too,
// or it is passed on with event -1.
#define HANDLER_ROW(name, ...) {name, RW, kNone, FAM(DOM1_RWAttr_SimpleObj_script), Of({__VA_ARGS__})}
#define MOUSE_KEY_ROW(name) HANDLER_ROW(name, kIfHTMLDocument, kIfHTMLElement)
#define FOCUS_OBJECTS kIfSelect, kIfInput, kIfTextArea, kIfButton, kIfLabel, kIfAnchor, kIfArea

// In ASCII order of the names: the ids are the positions.
constexpr Row kRows[] = {
    {"URL", RO | S, kNone, FAM(DOM1_ROAttr_DOMString_url), Of({kIfHTMLDocument})},
    {"aLink", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfBody})},
    {"abbr", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfTableCell})},
    {"accept", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfInput})},
    {"acceptCharset", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_cnAttrCharset), Of({kIfForm})},
    {"accessKey", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr),
     Of({kIfInput, kIfTextArea, kIfButton, kIfLabel, kIfLegend, kIfAnchor, kIfArea})},
    {"action", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_uri), Of({kIfForm})},
    {"align", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl),
     Of({kIfInput, kIfLegend, kIfDiv, kIfParagraph, kIfHeading, kIfHR, kIfImage, kIfObject, kIfApplet, kIfTable,
         kIfTableCaption, kIfTableCol, kIfTableSection, kIfTableRow, kIfTableCell, kIfIFrame})},
    {"alinkColor", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfHTMLDocument})},
    {"all", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfHTMLDocument})},
    {"alt", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfInput, kIfImage, kIfApplet, kIfArea})},
    {"anchors", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfHTMLDocument})},
    {"applets", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfHTMLDocument})},
    {"archive", RW | S, kNone, FAM(DOM1_RWAttr_DOMString), Of({kIfObject, kIfApplet})},
    {"areas", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfMap})},
    {"attributes", RO, IfId(kIfNamedNodeMap), FAM(DOM1_ROAttr_SimpleList), Of({kIfNode})},
    {"axis", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfTableCell})},
    {"background", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_uri), Of({kIfBody})},
    {"bgColor", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr),
     Of({kIfHTMLDocument, kIfBody, kIfTable, kIfTableRow, kIfTableCell})},
    {"body", RW, IfId(kIfHTMLElement), FAM(DOM1_RWAttr_HTMLElement), Of({kIfHTMLDocument})},
    {"border", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfImage, kIfObject, kIfTable})},
    {"caption", RW, IfId(kIfTableCaption), FAM(DOM1_RWAttr_HTMLTableCaptionElement), Of({kIfTable})},
    {"cellIndex", RW | N, kNone, FAM(DOM1_RWAttr_long_nth), Of({kIfTableCell})},
    {"cellPadding", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfTable})},
    {"cellSpacing", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfTable})},
    {"cells", RW, kCollection, FAM(DOM1_RWAttr_SimpleList), Of({kIfTableRow})},
    {"ch", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_cnAttrCh), Of({kIfTableCol, kIfTableSection, kIfTableRow, kIfTableCell})},
    {"chOff", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_cnAttrChOff),
     Of({kIfTableCol, kIfTableSection, kIfTableRow, kIfTableCell})},
    {"charset", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfLink, kIfAnchor, kIfScript})},
    {"checked", RW, kNone, FAM(DOM1_RWAttr_boolean), Of({kIfInput})},
    {"childNodes", RO, IfId(kIfNodeList), FAM(DOM1_ROAttr_SimpleList), Of({kIfNode})},
    {"cite", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfBlockquote, kIfQuote, kIfMod})},
    {"className", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_cnAttrClass), Of({kIfHTMLElement})},
    {"clear", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl), Of({kIfBR})},
    {"clientHeight", RW | N, kNone, FAM(DOM1_RWAttr_long_IE), Of({kIfBody})},
    {"clientWidth", RW | N, kNone, FAM(DOM1_RWAttr_long_IE), Of({kIfBody})},
    {"code", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfObject, kIfApplet})},
    {"codeBase", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_uri), Of({kIfObject, kIfApplet})},
    {"codeType", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfObject})},
    {"colSpan", RW | N, kNone, FAM(DOM1_RWAttr_long_attr), Of({kIfTableCell})},
    {"color", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfBaseFont, kIfFont})},
    {"cols", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_long_attr), Of({kIfTextArea, kIfFrameSet})},
    {"compact", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfUList, kIfOList, kIfDList, kIfDirectory, kIfMenu})},
    {"complete", RO, kNone, FAM(DOM1_ROAttr_boolean), Of({kIfImage})},
    {"content", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfMeta})},
    {"cookie", RW | S, kNone, FAM(DOM1_RWAttr_DOMString), Of({kIfHTMLDocument})},
    {"coords", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfAnchor, kIfArea})},
    {"data", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_data), Of({kIfCharacterData, kIfProcessingInstruction, kIfObject})},
    {"dateTime", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfMod})},
    {"declare", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfObject})},
    {"defaultChecked", RW, kNone, FAM(DOM1_RWAttr_boolean), Of({kIfInput})},
    {"defaultSelected", RW, kNone, FAM(DOM1_RWAttr_boolean), Of({kIfOption})},
    {"defaultValue", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_defaultValue), Of({kIfInput, kIfTextArea})},
    {"defer", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfScript})},
    {"dir", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl), Of({kIfHTMLElement})},
    {"disabled", RW, kNone, FAM(DOM1_RWAttr_boolean_disabled),
     Of({kIfLink, kIfStyle, kIfSelect, kIfOptGroup, kIfOption, kIfInput, kIfTextArea, kIfButton})},
    {"doctype", RO, IfId(kIfDocumentType), FAM(DOM1_ROAttr_SimpleObj), Of({kIfDocument})},
    {"documentElement", RO, IfId(kIfElement), FAM(DOM1_ROAttr_Element), Of({kIfDocument})},
    {"domain", RO | S, kNone, FAM(DOM1_ROAttr_DOMString), Of({kIfHTMLDocument})},
    {"elements", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfForm})},
    {"embeds", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfHTMLDocument})},
    {"enctype", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfForm})},
    {"entities", RO, IfId(kIfNamedNodeMap), FAM(DOM1_ROAttr_SimpleList), Of({kIfDocumentType})},
    {"event", RW | S, kNone, FAM(DOM1_RWAttr_DOMString), Of({kIfScript})},
    {"face", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfBaseFont, kIfFont})},
    {"fgColor", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfHTMLDocument})},
    {"firstChild", RO, kNodeIf, FAM(DOM1_ROAttr_Node), Of({kIfNode})},
    {"form", RO, IfId(kIfForm), FAM(DOM1_ROAttr_HTMLFormElement),
     Of({kIfIsIndex, kIfSelect, kIfOption, kIfInput, kIfTextArea, kIfButton, kIfLabel, kIfFieldSet, kIfLegend,
         kIfObject})},
    {"forms", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfHTMLDocument})},
    {"frame", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl), Of({kIfTable})},
    {"frameBorder", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfFrame, kIfIFrame})},
    {"hash", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_loc), Of({kIfAnchor})},
    {"headers", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfTableCell})},
    {"height", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_long_height),
     Of({kIfHTMLDocument, kIfImage, kIfObject, kIfApplet, kIfTableCell, kIfIFrame})},
    {"host", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_loc), Of({kIfAnchor})},
    {"hostname", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_loc), Of({kIfAnchor})},
    {"href", RW | S, kNone, FAM(DOM1_MixAttr_DOMString_href), Of({kIfLink, kIfBase, kIfAnchor, kIfArea})},
    {"hreflang", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfLink, kIfAnchor})},
    {"hspace", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfImage, kIfObject, kIfApplet})},
    {"htmlFor", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_htmlFor), Of({kIfLabel, kIfScript})},
    {"httpEquiv", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_cnAttrHttp), Of({kIfMeta})},
    {"id", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfHTMLElement})},
    {"images", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfHTMLDocument})},
    {"implementation", RO, IfId(kIfDOMImplementation), FAM(DOM1_ROAttr_SimpleObj), Of({kIfDocument})},
    {"index", RW | N, kNone, FAM(DOM1_RWAttr_long_nth), Of({kIfOption})},
    {"innerHTML", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_HTML), Of({kIfHTMLElement})},
    {"isMap", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfImage})},
    {"label", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfOptGroup, kIfOption})},
    {"lang", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfHTMLElement})},
    {"lastChild", RO, kNodeIf, FAM(DOM1_ROAttr_Node), Of({kIfNode})},
    {"lastModified", RO | S, kNone, FAM(DOM1_ROAttr_DOMString_attr), Of({kIfHTMLDocument})},
    {"length", MIX | N, kNone, FAM(DOM1_ROAttr_long_unsignedlong),
     Of({kIfNodeList, kIfNamedNodeMap, kIfCharacterData, kIfHTMLCollection, kIfForm, kIfSelect})},
    {"link", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfBody})},
    {"linkColor", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfHTMLDocument})},
    {"links", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfHTMLDocument})},
    {"location", RW, TOVA_DOM0_LOCATION, FAM(DOM1_RWAttr_SimpleObj), Of({kIfHTMLDocument})},
    {"longDesc", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_uri), Of({kIfImage, kIfFrame, kIfIFrame})},
    {"lowSrc", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_uri), Of({kIfImage})},
    {"marginHeight", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfFrame, kIfIFrame})},
    {"marginWidth", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfFrame, kIfIFrame})},
    {"maxLength", RW | N, kNone, FAM(DOM1_RWAttr_long_attr), Of({kIfInput})},
    {"media", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfLink, kIfStyle})},
    {"method", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl), Of({kIfForm})},
    {"multiple", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfSelect})},
    {"name", MIX | S, kNone, FAM(DOM1_MixAttr_DOMString_name),
     Of({kIfAttr, kIfDocumentType, kIfMeta, kIfForm, kIfSelect, kIfInput, kIfTextArea, kIfButton, kIfAnchor, kIfImage,
         kIfObject, kIfParam, kIfApplet, kIfMap, kIfFrame, kIfIFrame})},
    {"nextSibling", RO, kNodeIf, FAM(DOM1_ROAttr_Node), Of({kIfNode})},
    {"noHref", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfArea})},
    {"noResize", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfFrame})},
    {"noShade", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfHR})},
    {"noWrap", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfTableCell})},
    {"nodeName", RO | S, kNone, FAM(DOM1_ROAttr_DOMString_nodeName), Of({kIfNode})},
    {"nodeType", RO | N, kNone, FAM(DOM1_ROAttr_unsignedshort), Of({kIfNode})},
    {"nodeValue", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_nodeValue), Of({kIfNode})},
    {"notationName", RO | S, kNone, FAM(DOM1_ROAttr_DOMString), Of({kIfEntity})},
    {"notations", RO, IfId(kIfNamedNodeMap), FAM(DOM1_ROAttr_SimpleList), Of({kIfDocumentType})},
    {"object", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfApplet})},
    {"offsetHeight", RO | N, kNone, FAM(DOM1_ROAttr_long_offset), Of({kIfHTMLElement})},
    {"offsetLeft", RO | N, kNone, FAM(DOM1_ROAttr_long_offset), Of({kIfHTMLElement})},
    {"offsetTop", RO | N, kNone, FAM(DOM1_ROAttr_long_offset), Of({kIfHTMLElement})},
    {"offsetWidth", RO | N, kNone, FAM(DOM1_ROAttr_long_offset), Of({kIfHTMLElement})},
    HANDLER_ROW("onblur", FOCUS_OBJECTS),
    HANDLER_ROW("onchange", kIfSelect, kIfInput, kIfTextArea),
    MOUSE_KEY_ROW("onclick"),
    MOUSE_KEY_ROW("ondblclick"),
    HANDLER_ROW("onfocus", FOCUS_OBJECTS),
    MOUSE_KEY_ROW("onkeydown"),
    MOUSE_KEY_ROW("onkeypress"),
    MOUSE_KEY_ROW("onkeyup"),
    HANDLER_ROW("onload", kIfBody, kIfFrameSet),
    MOUSE_KEY_ROW("onmousedown"),
    MOUSE_KEY_ROW("onmousemove"),
    MOUSE_KEY_ROW("onmouseout"),
    MOUSE_KEY_ROW("onmouseover"),
    MOUSE_KEY_ROW("onmouseup"),
    HANDLER_ROW("onreset", kIfForm),
    HANDLER_ROW("onselect", kIfInput, kIfTextArea),
    HANDLER_ROW("onsubmit", kIfForm),
    HANDLER_ROW("onunload", kIfBody, kIfFrameSet),
    {"options", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfSelect})},
    {"ownerDocument", RO, IfId(kIfDocument), FAM(DOM1_ROAttr_Document), Of({kIfNode})},
    {"parentNode", RO, kNodeIf, FAM(DOM1_ROAttr_Node), Of({kIfNode})},
    {"pathname", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_loc), Of({kIfAnchor})},
    {"plugins", RO, TOVA_DOM0_PLUGINARRAY, FAM(DOM1_ROAttr_SimpleList), Of({kIfHTMLDocument})},
    {"port", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_loc), Of({kIfAnchor})},
    {"previousSibling", RO, kNodeIf, FAM(DOM1_ROAttr_Node), Of({kIfNode})},
    {"profile", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfHead})},
    {"prompt", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfIsIndex})},
    {"protocol", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_loc), Of({kIfAnchor})},
    {"publicId", RO | S, kNone, FAM(DOM1_ROAttr_DOMString), Of({kIfNotation, kIfEntity})},
    {"readOnly", RW, kNone, FAM(DOM1_RWAttr_boolean_exist), Of({kIfInput, kIfTextArea})},
    {"referrer", RO | S, kNone, FAM(DOM1_ROAttr_DOMString_url), Of({kIfHTMLDocument})},
    {"rel", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfLink, kIfAnchor})},
    {"rev", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfLink, kIfAnchor})},
    {"rowIndex", RW | N, kNone, FAM(DOM1_RWAttr_long_nth), Of({kIfTableRow})},
    {"rowSpan", RW | N, kNone, FAM(DOM1_RWAttr_long_attr), Of({kIfTableCell})},
    {"rows", MIX, kCollection, FAM(DOM1_MixAttr_DOMString_HTMLCollection_long_rows),
     Of({kIfTextArea, kIfTable, kIfTableSection, kIfFrameSet})},
    {"rules", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl), Of({kIfTable})},
    {"scheme", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfMeta})},
    {"scope", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfTableCell})},
    {"scrolling", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl), Of({kIfFrame, kIfIFrame})},
    {"search", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_loc), Of({kIfAnchor})},
    {"sectionRowIndex", RW | N, kNone, FAM(DOM1_RWAttr_long_nth), Of({kIfTableRow})},
    {"selected", RW, kNone, FAM(DOM1_RWAttr_boolean), Of({kIfOption})},
    {"selectedIndex", RW | N, kNone, FAM(DOM1_RWAttr_long), Of({kIfSelect})},
    {"shape", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl), Of({kIfAnchor, kIfArea})},
    {"size", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_long_attr), Of({kIfSelect, kIfInput, kIfBaseFont, kIfFont, kIfHR})},
    {"span", RW | N, kNone, FAM(DOM1_RWAttr_long_attr), Of({kIfTableCol})},
    {"specified", RO, kNone, FAM(DOM1_ROAttr_boolean), Of({kIfAttr})},
    {"src", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_uri), Of({kIfInput, kIfImage, kIfScript, kIfFrame, kIfIFrame})},
    {"standby", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfObject})},
    {"start", RW | N, kNone, FAM(DOM1_RWAttr_long_attr), Of({kIfOList})},
    {"style", RW, TOVA_DOM2_CSS2PROPERTIES, FAM(DOM1_RWAttr_SimpleObj), Of({kIfHTMLElement})},
    {"styleSheets", RO, TOVA_DOM2_CSS2PROPERTIES + 1, FAM(DOM1_ROAttr_SimpleObj), Of({kIfHTMLDocument})},
    {"summary", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfTable})},
    {"systemId", RO | S, kNone, FAM(DOM1_ROAttr_DOMString), Of({kIfNotation, kIfEntity})},
    {"tBodies", RO, kCollection, FAM(DOM1_ROAttr_SimpleList), Of({kIfTable})},
    {"tFoot", RW, IfId(kIfTableSection), FAM(DOM1_RWAttr_HTMLTableSectionElement), Of({kIfTable})},
    {"tHead", RW, IfId(kIfTableSection), FAM(DOM1_RWAttr_HTMLTableSectionElement), Of({kIfTable})},
    {"tabIndex", RW | N, kNone, FAM(DOM1_RWAttr_long_attr),
     Of({kIfSelect, kIfInput, kIfTextArea, kIfButton, kIfAnchor, kIfObject, kIfArea})},
    {"tagName", RO | S, kNone, FAM(DOM1_ROAttr_DOMString_tagName), Of({kIfElement})},
    {"target", MIX | S, kNone, FAM(DOM1_MixAttr_DOMString_target),
     Of({kIfProcessingInstruction, kIfLink, kIfBase, kIfForm, kIfAnchor, kIfArea})},
    {"text", RW | S, kNone, FAM(DOM1_MixAttr_DOMString_text), Of({kIfTitle, kIfBody, kIfOption, kIfScript})},
    {"title", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_title), Of({kIfHTMLDocument, kIfHTMLElement})},
    {"type", MIX | S, kNone, FAM(DOM1_MixAttr_DOMString_type),
     Of({kIfLink, kIfStyle, kIfSelect, kIfInput, kIfTextArea, kIfButton, kIfUList, kIfOList, kIfLI, kIfAnchor,
         kIfObject, kIfParam, kIfScript})},
    {"useMap", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_uri), Of({kIfInput, kIfImage, kIfObject})},
    {"vAlign", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl),
     Of({kIfTableCol, kIfTableSection, kIfTableRow, kIfTableCell})},
    {"vLink", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfBody})},
    {"value", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_long_value),
     Of({kIfAttr, kIfSelect, kIfOption, kIfInput, kIfTextArea, kIfButton, kIfLI, kIfParam})},
    {"valueType", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr_vl), Of({kIfParam})},
    {"version", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfHtml})},
    {"vlinkColor", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfHTMLDocument})},
    {"vspace", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_attr), Of({kIfImage, kIfObject, kIfApplet})},
    {"width", RW | S, kNone, FAM(DOM1_RWAttr_DOMString_long_width),
     Of({kIfHTMLDocument, kIfPre, kIfHR, kIfImage, kIfObject, kIfApplet, kIfTable, kIfTableCol, kIfTableCell,
         kIfIFrame})},
};
#undef HANDLER_ROW
#undef FAM
#undef MOUSE_KEY_ROW
#undef FOCUS_OBJECTS
// The ids are row positions, and the name and record tables are sized by TOVA_DOM1_ATTR_COUNT, so
// a row added or dropped without changing that count stops the build here.
static_assert(std::size(kRows) == TOVA_DOM1_ATTR_COUNT);

// Strict byte order, compared as unsigned characters. A name that is the start of another comes
// first, since its ending zero is the smaller byte: link before linkColor. Equal names answer
// false.
constexpr bool Before(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}
// Because Before is strict, this refuses a repeated name as well as a misplaced one. Capitals sort
// before small letters, which is why tBodies, tFoot and tHead stand before tabIndex.
constexpr bool InNameOrder()
{
    for (size_t i = 1; i < std::size(kRows); ++i)
        if (!Before(kRows[i - 1].fName, kRows[i].fName))
            return false;
    return true;
}
static_assert(InNameOrder(), "the ids follow the ASCII order of the names");

constexpr auto Names()
{
    struct Table {
        const char* fNames[TOVA_DOM1_ATTR_COUNT];
    } t{};
    for (int32_t i = 0; i < TOVA_DOM1_ATTR_COUNT; ++i)
        t.fNames[i] = kRows[i].fName;
    return t;
}
constexpr auto kNames = Names();
constexpr const char* const (&kNameList)[TOVA_DOM1_ATTR_COUNT] = kNames.fNames;
constexpr auto kTokens = TTokenTable_LayOut<TOVA_DOM1_ATTR_BUCKETS, false, TToken>(kNameList);

// Joins the token at position i with row i, so it depends on the token entries keeping the order
// of kNameList. The same row order lets DOM1_LookupAttr use an id directly as an index into
// kInfos.
constexpr auto Infos()
{
    struct Table {
        TDOM1AttrInfo fRows[TOVA_DOM1_ATTR_COUNT];
    } t{};
    for (int32_t i = 0; i < TOVA_DOM1_ATTR_COUNT; ++i) {
        const Row& row = kRows[i];
        t.fRows[i].fRecord.fToken = kTokens.fEntries[i];
        t.fRows[i].fRecord.fKind = row.fKind;
        for (int32_t k = 0; k < 3; ++k)
            t.fRows[i].fRecord.fMask[k] = row.fMask.fWords[k];
        t.fRows[i].fRecord.fRoutine = row.fRoutine;
        t.fRows[i].fResultIf = row.fResultIf;
    }
    return t;
}
constexpr auto kInfos = Infos();
// The lookup has to step over whole TDOM1AttrInfo rows, not bare tokens, so the row size is given
// along with the first row. The token must stay at the start of each row for that.
constexpr TTokenTable kTable{kInfos.fRows, int16_t(sizeof(TDOM1AttrInfo)), TOVA_DOM1_ATTR_BUCKETS, 0, kTokens.fHeads};

const TDOMAttrRecord* ById(const char* name) { return DOM1_LookupAttr(name, int32_t(std::strlen(name)), 0); }

struct EventPair {
    const char* fName;
    int32_t fEvent;
};
// -1 marks a handler without an event number; DOM1_EventOfAttr gives the same answer for a record
// that is not listed, so its callers cannot tell the two apart. The names must be spelt as in
// kRows, since a pair is matched by looking its name up there.
constexpr EventPair kEvents[] = {
    {"onblur", 18},      {"onchange", 14},    {"onclick", 3},     {"ondblclick", -1},  {"onfocus", 17},
    {"onkeydown", 24},   {"onkeypress", 23},  {"onkeyup", 25},    {"onload", 9},       {"onmousedown", 4},
    {"onmousemove", 7},  {"onmouseout", 8},   {"onmouseover", 6}, {"onmouseup", 5},    {"onreset", 16},
    {"onselect", 13},    {"onsubmit", 15},    {"onunload", 10},
};

}  // namespace

// There are two ways in: with a name the id is ignored, and with a nil name the id picks the row.
// An id outside the table answers nil.
const TDOMAttrRecord* DOM1_LookupAttr(const char* name, int32_t length, int32_t id)
{
    if (!name) {
        return id >= 0 && id < TOVA_DOM1_ATTR_COUNT ? &kInfos.fRows[id].fRecord : nullptr;
    }
    // The lookup answers a token pointer. The cast to the record holds only while fToken is the
    // first member of TDOMAttrRecord and fRecord the first of TDOM1AttrInfo.
    return reinterpret_cast<const TDOMAttrRecord*>(TToken_LookupSS(&kTable, name, length));
}

// Looks each handler name up and compares record addresses, so the record must be one that
// DOM1_LookupAttr gave out, not a copy. A nil record, or an attribute that is no handler, answers
// -1.
int32_t DOM1_EventOfAttr(const TDOMAttrRecord* record)
{
    for (const EventPair& pair : kEvents)
        if (record && record == ById(pair.fName))
            return pair.fEvent;
    return -1;
}

namespace {

// These routines write their trace line without the interface and attribute names.
constexpr const char* kWithoutPrefix[] = {
    "DOM1_ROAttr_long_offset",  "DOM1_RWAttr_DOMString_HTML",       "DOM1_RWAttr_SimpleObj_script",
    "DOM1_ROAttr_DOMString_attr", "DOM1_RWAttr_DOMString_long_width", "DOM1_RWAttr_DOMString_long_height",
    "DOM1_RWAttr_DOMString_attr_vl", "DOM1_RWAttr_long_IE",
};

// Answers the routine's name and whether the interface and attribute names go in front of it.
// Matching is by routine, so all attributes that share a listed routine lose the prefix together.
// A record with an id outside the table gets a question mark and keeps the prefix.
const char* DOM1_RoutineName(const TDOMAttrRecord* record, tova_bool* with_prefix)
{
    const int32_t id = record->fToken.fID;
    const char* name = id >= 0 && id < TOVA_DOM1_ATTR_COUNT ? kRows[id].fRoutineName : "?";
    *with_prefix = tova_true;
    for (const char* without : kWithoutPrefix)
        if (std::strcmp(without, name) == 0)
            *with_prefix = tova_false;
    return name;
}

}  // namespace

const TDOMIfModule kDOM1_Module{DOM1_LookupMethod, DOM1_LookupAttr, DOMIF_TestBit, TDOMBind_GetIFInfo(256),
                                int32_t(sizeof(TDOMIfInfo)), DOM1_RoutineName};

// ---- Families: names, types and texts ----------------------------------------------------------------
int32_t DOM1_ROAttr_DOMString_nodeName(TDOMBind* bind, TJSThread* state, TJSObject object,
                                       const TDOMAttrRecord* record, TDOMValue* value, int32_t)
{
    // Interfaces with a fixed node name are answered from their info row; what is left is decided
    // by the DOM node type.
    const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(Engine(state), object));
    if (info && info->fNodeName)
        return SetString(state, value, info->fNodeName, int32_t(std::strlen(info->fNodeName)));
    switch (info ? info->fNodeType : -1) {
    // Elements (type 1) read the same as tagName. Attributes (type 2) keep their name in the
    // binding entry's fKey3, and the value needs a reference of its own, or releasing it would
    // take the entry's.
    case 1: return DOM1_ROAttr_DOMString_tagName(bind, state, object, record, value, TOVA_DOM_ATTR_GET);
    case 2: {
        const TDOMEntry* entry = TDOMObj_GetBindPix(Engine(state), object);
        const TJSString name = TJSString(entry->fKey3);
        TJSValue_SetString(value, TJSString_Retain(name), TJSList_Length(name));
        return 1;
    }
    case 5:
    case 6:
    case 7:
    case 10:
    case 12:
        // The host is told that the name is not supplied, but the answer is 1 with null, so the
        // read itself does not fail.
        Unsupported(bind, object, record);
        TJSValue_SetNull(value);
        return 1;
    default: TJSValue_SetNull(value); return 1;
    }
}

int32_t DOM1_ROAttr_DOMString_tagName(TDOMBind*, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                      TDOMValue* value, int32_t)
{
    // An object without an outline item, or whose item is no element, reads as the empty string
    // with answer 1. The kind test has to come before the copy below, which takes the item for a
    // TOutlineElement.
    TPageOutline* outline = OutlineOf(state, object);
    const tova_pix item = ItemOf(state, object);
    const int32_t kind = outline && item ? TPageOutline_KindOf(outline, item) : -1;
    if (kind != TOVA_OUTLINE_TYPEID_ELEMENT && kind != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
        return SetString(state, value, "", 0);
    TOutlineElement element;
    std::memcpy(&element, TTree_LockItem(&outline->fTree, item), sizeof element);
    TTree_UnlockItem(&outline->fTree, item);
    const char* text = nullptr;
    int32_t length = 0;
    if (!TAttrName_LockText(&element.fName, &text, &length))
        return SetString(state, value, "", 0);
    // HTML names read in upper case, as the binding entry keeps them.
    const TJSString s = TDOMBind_NewString(state, text, length);
    if (s) {
        TJSStringCursor cursor;
        TJSString_BeginEdit(s, &cursor);
        // Upper-cases the new string in place, which works because no length changes. Only the
        // letters a to z in names of the HTML language are touched; names of other languages keep
        // their case. The edit is done before the string is handed out, so no other holder sees it
        // change.
        for (int32_t i = 0; i < length; ++i)
            if (element.fName.fLanguage == cTova_LangHTML && cursor.fText[i] >= 'a' && cursor.fText[i] <= 'z')
                cursor.fText[i] = char(cursor.fText[i] - 'a' + 'A');
        TJSString_EndEdit(s, &cursor);
    }
    // Stands before the test of s so that the name is unlocked on the failure path too.
    TAttrName_UnlockText(&element.fName);
    if (!s) {
        TJSValue_SetUndefined(value);
        return 0;
    }
    TJSValue_SetString(value, s, length);
    return 1;
}

int32_t DOM1_ROAttr_unsignedshort(TDOMBind*, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                  TDOMValue* value, int32_t)
{
    const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(Engine(state), object));
    if (!info)
        return 0;
    TJSValue_SetInt(value, info->fNodeType);
    return 1;
}

int32_t DOM1_ROAttr_DOMString(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                              TDOMValue* value, int32_t)
{
    // Of the attributes bound to this routine only domain has a value; publicId, systemId and
    // notationName are reported to the host and answer 0.
    if (!DOM1_Named(record, "domain"))
        return Unsupported(bind, object, record);
    const char* url = TDOMObj_GetDocURL(state, object);
    URLStringSpans spans;
    if (!url)
        return SetEmpty(bind, value);
    URLString_SplitParts(url, int32_t(std::strlen(url)), &spans);
    // The host part: the authority without its user information.
    const char* host = spans.fSpan[TOVA_URLSPAN_AUTHORITY].fText;
    int32_t length = spans.fSpan[TOVA_URLSPAN_AUTHORITY].fLength;
    // Looks for the last @ by going from right to left, so one inside the user information does
    // not cut too early. For me@host, length 7, it stops at i = 2, moves host on by 3 and leaves
    // length 4. Without an @ the whole authority is kept.
    for (int32_t i = length; i-- > 0;)
        if (host[i] == '@') {
            host += i + 1;
            length -= i + 1;
            break;
        }
    return SetString(state, value, host, length);
}

namespace {

// A hook's answer: 0 the string, -5 the empty string, -2 wait, -6 memory.
int32_t HookAnswer(TDOMBind* bind, TJSThread* state, int32_t answer, TJSString text, TDOMValue* value)
{
    // Takes over text whatever the answer is: 0 passes its reference to value, and each other case
    // releases it if the hook set it. Waiting leaves value untouched, while a memory error or an
    // unknown answer makes it undefined.
    switch (answer) {
    case 0:
        if (!text)
            return SetEmpty(bind, value);
        TJSValue_SetString(value, text, TJSList_Length(text));
        return 1;
    case -5:
        if (text)
            TJSString_Release(text, -1);
        return SetEmpty(bind, value);
    case -2:
        if (text)
            TJSString_Release(text, -1);
        return Wait(state);
    case -6:
        if (text)
            TJSString_Release(text, -1);
        TJSThread_SetMemoryError(state);
        TJSValue_SetUndefined(value);
        return 0;
    default:
        if (text)
            TJSString_Release(text, -1);
        TJSValue_SetUndefined(value);
        return 0;
    }
}

}  // namespace

int32_t DOM1_ROAttr_DOMString_url(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                  TDOMValue* value, int32_t)
{
    TDOMPane* pane = PaneOf(state, object);
    if (DOM1_Named(record, "URL")) {
        const char* url = TDOMObj_GetDocURL(state, object);
        if (!url)
            return SetEmpty(bind, value);
        const char* fragment = TDOMObj_GetDocFragment(state, object);
        const int32_t n = int32_t(std::strlen(url));
        const int32_t f = fragment ? int32_t(std::strlen(fragment)) : 0;
        // The extra byte keeps the size above zero when both parts are empty. No terminator is
        // written, since SetString is given the length.
        char* joined = static_cast<char*>(tova_std_memory_alloc(n + f + 1));
        if (!joined) {
            TJSThread_SetMemoryError(state);
            TJSValue_SetUndefined(value);
            return 0;
        }
        std::memcpy(joined, url, size_t(n));
        if (f)
            std::memcpy(joined + n, fragment, size_t(f));
        const int32_t ok = SetString(state, value, joined, n + f);
        tova_std_memory_free(joined);
        return ok;
    }
    // A hook in the class decides alone; the page's own referrer and its option bit are then not
    // consulted.
    if (bind->fClass->fReferrerHook) {
        TJSString text = 0;
        const int32_t answer = bind->fClass->fReferrerHook(bind, state, object, &text);
        return HookAnswer(bind, state, answer, text, value);
    }
    const char* referrer = pane && Page()->fReferrer ? Page()->fReferrer(pane) : nullptr;
    // Three things must hold: the page has a referrer, it has an options procedure, and the pane's
    // TOVA_DOM1_PANE_REFERRER bit is set. Otherwise scripts read an empty string, not null and not
    // an error. A referrer that is not nil also implies a pane, so fOptions gets a real one.
    if (!referrer || !Page()->fOptions || !(Page()->fOptions(pane) & TOVA_DOM1_PANE_REFERRER))
        return SetEmpty(bind, value);
    return SetString(state, value, referrer, int32_t(std::strlen(referrer)));
}

int32_t DOM1_ROAttr_DOMString_attr(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                   TDOMValue* value, int32_t)
{
    TDOMPane* pane = PaneOf(state, object);
    const char* text = nullptr;
    int32_t length = 0;
    if (!pane || !Page()->fHeader)
        return 0;
    if (!Page()->fHeader(pane, TOVA_DOM1_HEADER_LAST_MODIFIED, &text, &length))
        return 0;
    return text ? SetString(state, value, text, length) : SetEmpty(bind, value);
}

// ---- Families: the tree ------------------------------------------------------------------------------
int32_t DOM1_ROAttr_Document(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                             TDOMValue* value, int32_t)
{
    // A document has no owner document, so it reads null, as the DOM standard has it. For other
    // nodes the root item is wrapped; the table gives Document as the result interface, which is
    // raised to HTMLDocument here so that scripts reach the members of the derived interface.
    const int32_t index = IfIndex(state, object);
    if (index == kIfDocument || index == kIfHTMLDocument) {
        TJSValue_SetNull(value);
        return 1;
    }
    TPageOutline* outline = OutlineOf(state, object);
    if (!outline)
        return 0;
    return TDOMBind_NewNodeObj(bind, state, TDOMObj_GetWindowPix(Engine(state), object), outline->fTree.fRootPix, 0,
                               DOM1_ResultIf(record) == IfId(kIfDocument) ? TOVA_DOM1_HTMLDOCUMENT : DOM1_ResultIf(record),
                               value) != 0;
}

int32_t DOM1_ROAttr_Element(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                            TDOMValue* value, int32_t)
{
    // The document element is found by its tag, and the search puts the outcome into value. Its
    // own return is not looked at: only a memory error makes the read fail.
    TDOMUtil_FindElement(bind, state, object, TOVA_DOM_TRAVERSE_MODE_TAG, "html", nullptr, 0, value);
    return !TJSThread_HasMemoryError(state);
}

int32_t DOM1_ROAttr_Node(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                         TDOMValue* value, int32_t)
{
    TPageOutline* outline = OutlineOf(state, object);
    if (!outline)
        return 0;
    TTree* tree = &outline->fTree;
    const TDOMEntry* entry = TDOMObj_GetBindPix(Engine(state), object);
    const tova_pix item = entry && (entry->fType == TOVA_DOM_BIND_TYPE_NODE) ? tova_pix(entry->fKey2) : tova_pix_nil;
    if (!item) {
        TJSValue_SetNull(value);
        return 1;
    }
    tova_pix related = tova_pix_nil;
    if (DOM1_Named(record, "parentNode")) {
        const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(Engine(state), object));
        const int32_t type = info ? info->fNodeType : -1;
        // By the DOM standard attributes, entities, documents, fragments and notations (2, 6, 9,
        // 11 and 12) have no parent. The root is tested as an item too, so its parent is never
        // asked for, whatever interface the object has.
        if (type == 2 || type == 6 || type == 9 || type == 11 || type == 12 || item == tree->fRootPix) {
            TJSValue_SetNull(value);
            return 1;
        }
        related = TTree_Parent(tree, item);
    } else if (DOM1_Named(record, "firstChild")) {
        related = TTree_FirstChild(tree, item);
    } else if (DOM1_Named(record, "lastChild")) {
        related = TTree_LastChild(tree, item);
    } else if (item != tree->fRootPix) {
        // The root skips this branch and keeps related nil, so both sibling links of a document
        // read null. A record other than previousSibling is taken as nextSibling here.
        related = DOM1_Named(record, "previousSibling") ? TTree_Prev(tree, item) : TTree_Next(tree, item);
    }
    return NodeOrNull(bind, state, object, related, value);
}

int32_t DOM1_ROAttr_HTMLFormElement(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                    TDOMValue* value, int32_t)
{
    // Controls of these four interfaces are expected to have a page input, and the read waits
    // until it exists. The other elements with a form attribute, such as label and legend, are
    // answered from the element tree at the end.
    const int32_t index = IfIndex(state, object);
    if (index == kIfSelect || index == kIfOption || index == kIfInput || index == kIfTextArea) {
        TDOMPane* pane = PaneOf(state, object);
        const tova_pix item = ItemOf(state, object);
        if (!pane || !pane->fInputOf || !pane->fInputOf(pane, item))
            return Wait(state);
        // The control's form record: the form element it belongs to.
        TPageOutline* outline = pane->fOutline;
        // The nearest ancestor for which the page has a form record wins; its tag name is not
        // looked at. The root is left out, and with no such ancestor the attribute reads null.
        for (tova_pix p = TTree_Parent(&outline->fTree, item); p && p != outline->fTree.fRootPix;
             p = TTree_Parent(&outline->fTree, p))
            if (pane->fFormOf && pane->fFormOf(pane, p))
                return NodeOrNull(bind, state, object, p, value);
        TJSValue_SetNull(value);
        return 1;
    }
    TDOMUtil_Ancestor(bind, state, object, "form", value);
    return !TJSThread_HasMemoryError(state);
}

int32_t DOM1_ROAttr_SimpleList(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                               TDOMValue* value, int32_t)
{
    struct ListRow {
        const char* fName;
        int32_t fList;
        const char* fKind;
    };
    // fKind is passed on as a number made from its pointer; it is a string literal, so the address
    // stays good as long as the program runs. anchors and areas share a list token and differ by
    // this pointer alone. options and all are listed too, and are reached once their own tests
    // below have let them through.
    static constexpr ListRow kLists[] = {
        {"childNodes", TOVA_DOM_LIST_CHILDNODES, nullptr}, {"options", TOVA_DOM_LIST_OPTIONS, nullptr},
        {"images", TOVA_DOM_LIST_IMAGES, "img"},           {"applets", TOVA_DOM_LIST_APPLETS, "applet"},
        {"links", TOVA_DOM_LIST_LINKS, "link"},            {"forms", TOVA_DOM_LIST_FORMS, "form"},
        {"anchors", TOVA_DOM_LIST_ANCHORS, "a"},           {"areas", TOVA_DOM_LIST_ANCHORS, "area"},
        {"tBodies", TOVA_DOM_LIST_TBODIES, "tbody"},       {"embeds", TOVA_DOM_LIST_EMBEDS, "embed"},
        {"all", TOVA_DOM_LIST_ALL, nullptr},
    };
    const int32_t result_if = DOM1_ResultIf(record);
    if (DOM1_Named(record, "attributes")) {
        const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(Engine(state), object));
        // Only elements (node type 1) have an attribute map; for other nodes it is null, as the
        // DOM standard says.
        if (!info || info->fNodeType != 1 || !ItemOf(state, object)) {
            TJSValue_SetNull(value);
            return 1;
        }
        return TDOMBind_GetAttributesList(bind, state, object, 0, value) != 0;
    }
    if (DOM1_Named(record, "elements"))
        return TDOMBind_NewComplexList(bind, state, object, TDOMUtil_ListToken(TOVA_DOM_LIST_ELEMENTS), 0, 0, result_if,
                                       value) != 0;
    if (DOM1_Named(record, "plugins"))
        return TDOMBind_NewSimpleObj(bind, state, object, &record->fToken, 1, result_if, value) != 0;
    // all is offered only while the lowest bit of the class flags is set; otherwise it is answered
    // in the same way as entities and notations.
    if (DOM1_Named(record, "entities") || DOM1_Named(record, "notations") ||
        (DOM1_Named(record, "all") && !(bind->fClass->fFlags & 1))) {
        // Scripts read null; the host hears of the read.
        Unsupported(bind, object, record);
        TJSValue_SetNull(value);
        return 1;
    }
    if (DOM1_Named(record, "options")) {
        TDOMPane* pane = PaneOf(state, object);
        if (!pane || !pane->fInputOf || !pane->fInputOf(pane, ItemOf(state, object))) {
            TJSValue_SetNull(value);
            return Wait(state);
        }
    }
    for (const ListRow& row : kLists)
        if (DOM1_Named(record, row.fName))
            return TDOMBind_NewSimpleList(bind, state, object, TDOMUtil_ListToken(row.fList),
                                          reinterpret_cast<intptr_t>(row.fKind), 0, result_if, value) != 0;
    return Unsupported(bind, object, record);
}

int32_t DOM1_ROAttr_SimpleObj(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                              TDOMValue* value, int32_t)
{
    if (DOM1_Named(record, "implementation"))
        return TDOMBind_NewSimpleObj(bind, state, object, &record->fToken, 1, DOM1_ResultIf(record), value) != 0;
    if (DOM1_Named(record, "styleSheets"))
        return TDOMBind_NewSimpleList(bind, state, object, TDOMUtil_ListToken(TOVA_DOM_LIST_STYLESHEETS), 0, 0,
                                      DOM1_ResultIf(record), value) != 0;
    return Unsupported(bind, object, record);
}

int32_t DOM1_ROAttr_boolean(TDOMBind*, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                            TDOMValue* value, int32_t)
{
    if (DOM1_Named(record, "specified")) {
        TJSValue_SetBool(value, true);
        return 1;
    }
    TDOMPane* pane = PaneOf(state, object);
    const int32_t flags = pane && Page()->fImageFlags ? Page()->fImageFlags(pane, ItemOf(state, object)) : -1;
    // The test for a negative value is needed because -1 has every bit set: without it an image
    // whose flags cannot be read would report complete as true.
    TJSValue_SetBool(value, flags >= 0 && (flags & 0x800));
    return 1;
}

int32_t DOM1_ROAttr_long_offset(TDOMBind*, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                TDOMValue* value, int32_t)
{
    TDOMPane* pane = nullptr;
    const tova_pix layout = TDOMObj_GetLayoutItem(state, object, &pane);
    // A missing layout item has two outcomes. While a break is in progress the read ends with 0
    // and value unset; otherwise it goes on and the offset reads 0.
    if (!layout && TJSThread_CheckBreakProgress(state))
        return 0;
    const bool horizontal = DOM1_Named(record, "offsetLeft") || DOM1_Named(record, "offsetWidth");
    const bool position = DOM1_Named(record, "offsetLeft") || DOM1_Named(record, "offsetTop");
    TDOMRect box{};
    int32_t answer = 0;
    if (layout && Page()->fGetItemBox && Page()->fGetItemBox(pane, layout, &box)) {
        answer = horizontal ? (position ? box.fLeft : box.fWidth) : (position ? box.fTop : box.fHeight);
        if (position) {
            const TDOMPageLayout* page_layout = LayoutOf(pane);
            // Positions are made relative to the layout parent by taking off its edge: a left of
            // 120 in a parent at 100 reads 20. With no parent, or no box for it, the position
            // reads 0; sizes are left alone.
            const tova_pix parent = page_layout && page_layout->fParent ? page_layout->fParent(page_layout->fLayout, layout)
                                                                        : tova_pix_nil;
            TDOMRect outer{};
            if (parent && Page()->fGetItemBox(pane, parent, &outer))
                answer -= horizontal ? outer.fLeft : outer.fTop;
            else
                answer = 0;
        }
    }
    TJSValue_SetInt(value, answer);
    return 1;
}

namespace {

// The select's page input, nil while the control is not in the depot.
TDOMPageInput* SelectOf(TJSThread* state, TJSObject select)
{
    TDOMPane* pane = PaneOf(state, select);
    const tova_pix item = ItemOf(state, select);
    return pane && item && pane->fInputOf ? pane->fInputOf(pane, item) : nullptr;
}

int32_t ListLength(TDOMBind* bind, TJSThread* state, TJSObject list, TDOMValue* value)
{
    // The -1 tells a search that never set the count from an empty list, which gives 0 and
    // succeeds.
    int32_t count = -1;
    TDOMUtil_ListSearch(bind, state, list, TOVA_DOM_SEARCH_MODE_LENGTH, &count, nullptr, 0, 0);
    if (TJSThread_HasMemoryError(state) || count < 0)
        return 0;
    TJSValue_SetInt(value, count);
    return 1;
}

// The `options` list of a select, made when needed.
TJSObject OptionsOf(TDOMBind* bind, TJSThread* state, TJSObject select)
{
    TDOMValue made;
    return TDOMBind_NewSimpleList(bind, state, select, TDOMUtil_ListToken(TOVA_DOM_LIST_OPTIONS), 0, 0,
                                  TOVA_DOM1_HTMLCOLLECTION, &made);
}

// Sets the number of a select's options: new `option` elements with their
// inputs at the end, or options taken away from the end.
int32_t SetOptionCount(TDOMBind* bind, TJSThread* state, TJSObject select, TDOMPageInput* input, int32_t wanted)
{
    TDOMPane* pane = PaneOf(state, select);
    TPageOutline* outline = pane->fOutline;
    const tova_pix item = ItemOf(state, select);
    // input heads the chain of options: its fNextOption is the first one, and last stays nil for
    // an empty select. The page procedures are optional; without fNewOption or fRemoveOption the
    // number of options stays as it is.
    int32_t count = 0;
    TDOMPageInput* last = nullptr;
    for (TDOMPageInput* o = input->fNextOption; o; o = o->fNextOption, ++count)
        last = o;
    bool ok = true;
    if (wanted > count && Page()->fNewOption) {
        TAttrName name;
        ok = TAttrName_InitKnown(&name, cTova_LangHTML, HTMLElement_LookupName("option", 6));
        for (int32_t i = count; ok && i < wanted; ++i) {
            const tova_pix option = TPageOutline_MakeElement(outline, &name, tova_pix_nil, -1);
            if (!option) {
                ok = false;
                break;
            }
            // The first option of an empty select goes after the element's last child; later ones
            // go after the option before them, so they keep the order of the chain even when other
            // children follow.
            TTree_ChainChildAfter(&outline->fTree, item, last ? last->fItem : TTree_LastChild(&outline->fTree, item),
                                  option);
            // If the page cannot make the input, the element just chained is taken out and removed
            // again, so no option element is left behind without one. Clearing ok ends the loop,
            // and the options already added stay.
            last = Page()->fNewOption(pane, input, option);
            if (!last) {
                TTree_Unchain(&outline->fTree, option);
                TTree_Remove(&outline->fTree, option);
                ok = false;
            }
        }
        TAttrName_Tidy(&name);
    }
    while (ok && count > wanted && count > 0 && Page()->fRemoveOption) {
        TDOMPageInput* before = input;
        // Looks two links ahead to stop at the entry before the last, which is input itself when
        // one option is left. Going from five options to two takes three passes, each from the
        // head.
        while (before->fNextOption && before->fNextOption->fNextOption)
            before = before->fNextOption;
        TDOMPageInput* option = before->fNextOption;
        // The item is read first so that option is not touched again once the page has removed it.
        // The element is then unchained only if the procedure left it in the tree.
        const tova_pix option_item = option->fItem;
        Page()->fRemoveOption(pane, input, option);
        if (TTree_Parent(&outline->fTree, option_item))
            TTree_Unchain(&outline->fTree, option_item);
        --count;
    }
    // Runs even after a failure, since some of the options may already have changed. The page is
    // formatted only when the refresh answers true.
    if (Page()->fRefreshSelect && Page()->fRefreshSelect(pane, input) && Page()->fFormatPage)
        Page()->fFormatPage(pane);
    // The script's options list may hold results from before the change, so it is reset; otherwise
    // length and indexes could still come from the old chain.
    if (const TJSObject options = OptionsOf(bind, state, select))
        TDOMBind_ResetList(bind, state, options);
    if (!ok)
        TJSThread_SetMemoryError(state);
    return ok ? 1 : 0;
}

}  // namespace

int32_t DOM1_ROAttr_long_unsignedlong(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                      TDOMValue* value, int32_t mode)
{
    const int32_t index = IfIndex(state, object);
    const TDOMEntry* entry = TDOMObj_GetBindPix(Engine(state), object);
    // An options collection may change its length just like the select itself. It is known by its
    // token: a simple list's entry keeps the token's address in fKey2, so comparing pointers is
    // enough.
    const bool options_list = index == kIfHTMLCollection && entry && entry->fType == TOVA_DOM_BIND_TYPE_SIMPLE_LIST &&
                              reinterpret_cast<const TToken*>(entry->fKey2) == TDOMUtil_ListToken(TOVA_DOM_LIST_OPTIONS);
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return index == kIfHTMLCollection || index == kIfSelect;
    if (mode == TOVA_DOM_ATTR_PUT) {
        if (index != kIfSelect && !options_list)
            return 1;
        const TJSObject select = index == kIfSelect ? object : TJSObject(entry->fOwner);
        TDOMPageInput* input = SelectOf(state, select);
        if (!input)
            return Wait(state);
        // Negative numbers are taken as 0, so writing -3 empties the select just as 0 does.
        const int32_t wanted = TJSValue_ToInt32(value, state->fContext);
        return SetOptionCount(bind, state, select, input, wanted < 0 ? 0 : wanted);
    }
    switch (index) {
    case kIfNamedNodeMap: {
        int32_t count = -1;
        TDOMUtil_AttrList(bind, state, TJSObject(entry->fOwner), TOVA_DOM_SEARCH_MODE_LENGTH, &count, nullptr, 0);
        if (TJSThread_HasMemoryError(state) || count < 0)
            return 0;
        TJSValue_SetInt(value, count);
        return 1;
    }
    case kIfCharacterData:
    case kIfText:
    case kIfComment:
    case kIfCDATASection: {
        TPageOutline* outline = OutlineOf(state, object);
        TOutlineText text{};
        if (!outline || !TextItem(outline, ItemOf(state, object), &text))
            return 0;
        const char* buffer = TPageOutline_LockText(outline);
        // Counts characters in the script's character set, not bytes: a two-byte character counts
        // once. A negative count makes the read fail. The text buffer stays locked while the count
        // runs over it.
        const int32_t n = CharSet_CharCount(buffer + text.fOffset, text.fLength, state->fContext->fCharSet);
        TPageOutline_UnlockText(outline);
        TJSValue_SetInt(value, n);
        return n >= 0;
    }
    case kIfForm: {
        TDOMValue list;
        const TJSObject elements = TDOMBind_NewComplexList(bind, state, object,
                                                           TDOMUtil_ListToken(TOVA_DOM_LIST_ELEMENTS), 0, 0,
                                                           TOVA_DOM1_HTMLCOLLECTION, &list);
        return elements ? ListLength(bind, state, elements, value) : 0;
    }
    case kIfSelect: {
        // Unlike a write, a read does not wait for the page input: a select without one has length
        // 0.
        if (!SelectOf(state, object)) {
            TJSValue_SetInt(value, 0);
            return 1;
        }
        const TJSObject options = OptionsOf(bind, state, object);
        return options ? ListLength(bind, state, options, value) : 0;
    }
    default: return ListLength(bind, state, object, value);
    }
}

// ---- Families: values of nodes -----------------------------------------------------------------------
int32_t DOM1_RWAttr_DOMString_nodeValue(TDOMBind* bind, TJSThread* state, TJSObject object,
                                        const TDOMAttrRecord* record, TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    const bool get = mode == TOVA_DOM_ATTR_GET;
    const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(Engine(state), object));
    const int32_t type = info ? info->fNodeType : -1;
    if (type == 2)
        return TDOMUtil_AttrText(bind, state, object, value, get, tova_false);
    if (type == 4 || type == 7 || type == 8) {
        if (get)
            TJSValue_SetNull(value);
        return Unsupported(bind, object, record);
    }
    // Only text nodes (3) go on from here. Elements, documents and the other kinds left read null,
    // and writing to them is reported to the host.
    if (type != 3) {
        if (!get)
            return Unsupported(bind, object, record);
        TJSValue_SetNull(value);
        return 1;
    }
    TDOMPane* pane = PaneOf(state, object);
    TPageOutline* outline = pane ? pane->fOutline : nullptr;
    const tova_pix item = ItemOf(state, object);
    TOutlineText text{};
    if (!outline || !TextItem(outline, item, &text))
        return 0;
    if (get) {
        const char* buffer = TPageOutline_LockText(outline);
        const int32_t ok = SetString(state, value, buffer + text.fOffset, text.fLength);
        TPageOutline_UnlockText(outline);
        return ok;
    }
    const TJSString s = TextOf(state, value);
    if (!s)
        return 0;
    int32_t offset = 0, length = 0;
    // Puts the new text into the outline and answers where it lies; the item is pointed at that
    // span further down. s is no longer needed after this, so it is released before the outcome is
    // tested.
    const tova_bool stored = TPageOutline_StoreText(outline, TJSList_Lock(s), TJSList_Length(s), tova_true, tova_false,
                                                    tova_false, &offset, &length);
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    if (!stored) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    // text still holds the rest of the record as copied from the tree, so writing it back changes
    // the span and nothing else.
    text.fOffset = offset;
    text.fLength = length;
    std::memcpy(TTree_LockItem(&outline->fTree, item), &text, sizeof text);
    TTree_UnlockItem(&outline->fTree, item);
    // The layout's text item at the same place among the parent's children shows the new span.
    const TDOM1PageProcs* page = Page();
    const tova_pix parent = TTree_Parent(&outline->fTree, item);
    TOutlineElement element{};
    const int32_t kind = parent ? TPageOutline_KindOf(outline, parent) : -1;
    if ((kind == TOVA_OUTLINE_TYPEID_ELEMENT || kind == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT) && page->fLayoutFirstChild &&
        page->fLayoutNext && page->fItemTypeID) {
        std::memcpy(&element, TTree_LockItem(&outline->fTree, parent), sizeof element);
        TTree_UnlockItem(&outline->fTree, parent);
        int32_t position = 0;
        // Outline and layout are matched by place: a third child has position 2, and two steps of
        // fLayoutNext lead to its layout item.
        for (tova_pix p = TTree_FirstChild(&outline->fTree, parent); p && p != item; p = TTree_Next(&outline->fTree, p))
            ++position;
        tova_pix layout = element.fEditorElement ? page->fLayoutFirstChild(pane, element.fEditorElement) : tova_pix_nil;
        for (int32_t i = 0; layout && i < position; ++i)
            layout = page->fLayoutNext(pane, layout);
        // The type test guards against a layout whose children do not line up with the outline's:
        // a span is written only into a text item.
        if (layout && page->fItemTypeID(pane, layout) == TOVA_DOM1_LAYOUT_TEXT && page->fSetTextSpan)
            page->fSetTextSpan(pane, layout, offset, length);
    }
    if (page->fFormatPage)
        page->fFormatPage(pane);
    return 1;
}

int32_t DOM1_RWAttr_DOMString_HTML(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                   TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    TPageOutline* outline = OutlineOf(state, object);
    const tova_pix item = ItemOf(state, object);
    const tova_pix child = outline && item ? TTree_FirstChild(&outline->fTree, item) : tova_pix_nil;
    TOutlineText text;
    // Goes on only for an element with exactly one child, and that a text node; the read or write
    // is then done on this child. No child, several children or another kind of child answers 0.
    if (!child || TTree_Next(&outline->fTree, child) || !TextItem(outline, child, &text))
        return 0;
    TDOMValue node;
    // The nodeValue routine decides by the interface of the object it is given, so the child needs
    // an object of its own; passing the element would lead to the branch for other node types.
    const TJSObject text_node =
        TDOMBind_NewNodeObj(bind, state, TDOMObj_GetWindowPix(Engine(state), object), child, 0, -1, &node);
    return text_node ? DOM1_RWAttr_DOMString_nodeValue(bind, state, text_node, record, value, mode) : 0;
}

// ---- Families: members of documents and tables ---------------------------------------------------------
int32_t DOM1_RWAttr_HTMLElement(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                TDOMValue* value, int32_t mode)
{
    if (mode != TOVA_DOM_ATTR_GET)
        return Unsupported(bind, object, record);
    if (TDOMUtil_FindElement(bind, state, object, TOVA_DOM_TRAVERSE_MODE_TAG, "body", nullptr, 0, value))
        return 1;
    // A memory error is already recorded on the thread and needs no message; a document in which
    // no body is found is reported to the host.
    return TJSThread_HasMemoryError(state) ? 0 : Unsupported(bind, object, record);
}

namespace {

int32_t TablePart(TDOMBind* bind, TJSThread* state, TJSObject object, const char* kind, TDOMValue* value)
{
    TPageOutline* outline = OutlineOf(state, object);
    const tova_pix item = ItemOf(state, object);
    // FindInside gives the first match below the table in document order, and NodeOrNull turns nil
    // into null. A missing outline or item takes the same way.
    return NodeOrNull(bind, state, object, outline && item ? FindInside(outline, item, kind) : tova_pix_nil, value);
}

}  // namespace

int32_t DOM1_RWAttr_HTMLTableCaptionElement(TDOMBind* bind, TJSThread* state, TJSObject object,
                                            const TDOMAttrRecord* record, TDOMValue* value, int32_t mode)
{
    if (mode != TOVA_DOM_ATTR_GET)
        return Unsupported(bind, object, record);
    return TablePart(bind, state, object, "caption", value);
}

int32_t DOM1_RWAttr_HTMLTableSectionElement(TDOMBind* bind, TJSThread* state, TJSObject object,
                                            const TDOMAttrRecord* record, TDOMValue* value, int32_t mode)
{
    if (mode != TOVA_DOM_ATTR_GET)
        return 1;
    return TablePart(bind, state, object, DOM1_Named(record, "tHead") ? "thead" : "tfoot", value);
}

int32_t DOM1_RWAttr_SimpleList(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                               TDOMValue* value, int32_t mode)
{
    if (mode != TOVA_DOM_ATTR_GET)
        return Unsupported(bind, object, record);
    return TDOMBind_NewSimpleList(bind, state, object, TDOMUtil_ListToken(TOVA_DOM_LIST_CELLS), 0, 0,
                                  DOM1_ResultIf(record), value) != 0;
}

int32_t DOM1_RWAttr_SimpleObj(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                              TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    // Two attributes meet here: style, whose object can be read but not replaced, and location,
    // where a write navigates the pane.
    const bool style = DOM1_Named(record, "style");
    if (mode == TOVA_DOM_ATTR_PUT) {
        if (style)
            return Unsupported(bind, object, record);
        const TJSString url = TextOf(state, value);
        if (!url)
            return 0;
        TDOMValue text;
        TJSValue_SetString(&text, url, TJSList_Length(url));
        TDOMValue target;
        TJSValue_SetUndefined(&target);
        // The new text is treated as an href set on a location: it is worked out with the
        // document's URL, and the URL to go to comes back in target.
        const tova_bool ok = TDOMUtil_LocationPart(state, "href", TDOMObj_GetDocURL(state, object), nullptr, &text,
                                                   &target, tova_false);
        // text took over the reference of url, so this releases the string; url must not be
        // released again or used after it.
        TJSValue_Release(&text);
        TDOMPane* pane = PaneOf(state, object);
        if (ok && pane && pane->fNavigate && target.fKind == JS_PRM_STRING) {
            const TJSString s = TJSString(target.fWord1);
            pane->fNavigate(pane, TJSList_Lock(s), TJSList_Length(s));
            TJSString_Unlock(s);
        }
        TJSValue_Release(&target);
        return ok;
    }
    if (style)
        return TDOMBind_NewStyleObj(bind, state, TDOMObj_GetWindowPix(Engine(state), object), ItemOf(state, object), 0,
                                    value) != 0;
    // `location` of the document is the location of its pane's window.
    TDOMValue window;
    const TJSObject window_object = TDOMBind_GetWindowObj(bind, state, 0, &window, PaneOf(state, object), tova_false);
    if (!window_object)
        return 0;
    // Level 0 sits in slot 0 of the module table and supplies location. Calling its routine on the
    // window's object makes document.location and window.location come from one place. A missing
    // module or routine answers 0.
    const TDOMAttrRecord* location = bind->fClass->fModuleTable[0] && bind->fClass->fModuleTable[0]->fLookupAttr
                                         ? bind->fClass->fModuleTable[0]->fLookupAttr("location", 8, 0)
                                         : nullptr;
    return location && location->fRoutine
               ? location->fRoutine(bind, state, window_object, location, value, TOVA_DOM_ATTR_GET)
               : 0;
}

int32_t DOM1_RWAttr_long_nth(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                             TDOMValue* value, int32_t mode)
{
    if (mode != TOVA_DOM_ATTR_GET)
        return Unsupported(bind, object, record);
    TDOMPane* pane = PaneOf(state, object);
    TPageOutline* outline = pane ? pane->fOutline : nullptr;
    const tova_pix item = ItemOf(state, object);
    if (!outline || !item)
        return 0;
    // An option's place comes from the chain of page inputs and not from the tree. The element
    // record is copied out so that the readiness test can look at it without the tree item being
    // locked.
    if (DOM1_Named(record, "index")) {
        TOutlineElement element;
        std::memcpy(&element, TTree_LockItem(&outline->fTree, item), sizeof element);
        TTree_UnlockItem(&outline->fTree, item);
        if (TDOMUtil_EditorNotReady(pane, item, &element))
            return Wait(state);
        TDOMPageInput* input = pane->fInputOf ? pane->fInputOf(pane, item) : nullptr;
        const int32_t index = input ? OptionIndex(pane, input, nullptr) : -1;
        if (index < 0)
            TJSValue_SetUndefined(value);
        else
            TJSValue_SetInt(value, index);
        return 1;
    }
    // The container: the nearest ancestor table for rowIndex, else the parent.
    const bool row_index = DOM1_Named(record, "rowIndex");
    tova_pix container = TTree_Parent(&outline->fTree, item);
    // The loop runs for rowIndex alone; cellIndex and sectionRowIndex stay with the direct parent.
    // A row inside a tbody climbs past it to the table.
    while (row_index && container && container != outline->fTree.fRootPix &&
           !TDOMUtil_ElementIs(outline, container, "table"))
        container = TTree_Parent(&outline->fTree, container);
    // Reaching the root means there is no container, so the attribute reads undefined and the call
    // still succeeds.
    if (!container || container == outline->fTree.fRootPix) {
        TJSValue_SetUndefined(value);
        return 1;
    }
    TDOMValue made;
    // The list is made for the container, so the container first needs an object. made only
    // receives the values that the calls write; what is used further on are the objects they
    // return.
    const TJSObject holder =
        TDOMBind_NewNodeObj(bind, state, TDOMObj_GetWindowPix(Engine(state), object), container, 0, -1, &made);
    const int32_t token = row_index                               ? TOVA_DOM_LIST_ROWINDEX
                          : DOM1_Named(record, "sectionRowIndex") ? TOVA_DOM_LIST_SECTIONROWINDEX
                                                                  : TOVA_DOM_LIST_CELLINDEX;
    const TJSObject list = holder ? TDOMBind_NewSimpleList(bind, state, holder, TDOMUtil_ListToken(token),
                                                           token == TOVA_DOM_LIST_CELLINDEX
                                                               ? 0
                                                               : reinterpret_cast<intptr_t>("tr"),
                                                           0, TOVA_DOM1_HTMLCOLLECTION, &made)
                                  : 0;
    if (!list)
        return 0;
    int32_t position = -1;
    // Searches the list for object itself; the place it is found at comes back in position and
    // becomes the attribute's value. An object that is not in the list reads undefined.
    const TJSObject found = TDOMUtil_ListSearch(bind, state, list, TOVA_DOM_SEARCH_MODE_OBJ, &position, nullptr, 0, object);
    if (TJSThread_HasMemoryError(state))
        return 0;
    if (found)
        TJSValue_SetInt(value, position);
    else
        TJSValue_SetUndefined(value);
    return 1;
}

int32_t DOM1_RWAttr_SimpleObj_script(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                     TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    // The table's mask for the mouse and key handlers takes in every interface derived from
    // kIfHTMLElement, including the elements listed here. They are turned away with 0, for reads
    // and writes alike.
    switch (IfIndex(state, object)) {
    case kIfHtml:
    case kIfHead:
    case kIfTitle:
    case kIfMeta:
    case kIfBase:
    case kIfIsIndex:
    case kIfStyle:
    case kIfBR:
    case kIfBaseFont:
    case kIfFont:
    case kIfParam:
    case kIfApplet:
    case kIfScript:
    case kIfFrameSet:
    case kIfFrame:
    case kIfIFrame: return 0;
    default: break;
    }
    // The event number may be -1, as for ondblclick. The last argument is true for a read, so one
    // helper serves both directions.
    return TDOMEvent_HandlerAttr(bind, state, object, TDOMObj_GetInterface(Engine(state), object),
                                 DOM1_EventOfAttr(record), value, mode == TOVA_DOM_ATTR_GET);
}

}  // namespace tova2
