// What the level-1 attribute families and methods share: the interface
// indexes of the level-1 module, the descriptor record with its result
// interface, the routines the table names, and the small reads of the page
// they all make.
#pragma once

#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom1_attr.h"
#include "tova/libwww/dom/tova_dom1_neighbours.h"
#include "tova/libwww/dom/tova_dom_values.h"

namespace tova2 {

// Interface indexes of the level-1 module (interface id = 256 + index).
enum : int32_t {
    kIfDOMImplementation, kIfDocumentFragment, kIfDocument, kIfNode, kIfNodeList, kIfNamedNodeMap,
    kIfCharacterData, kIfAttr, kIfElement, kIfText, kIfComment, kIfCDATASection, kIfDocumentType, kIfNotation,
    kIfEntity, kIfEntityReference, kIfProcessingInstruction, kIfHTMLCollection, kIfHTMLDocument, kIfHTMLElement,
    kIfHtml, kIfHead, kIfLink, kIfTitle, kIfMeta, kIfBase, kIfIsIndex, kIfStyle, kIfBody, kIfForm, kIfSelect,
    kIfOptGroup, kIfOption, kIfInput, kIfTextArea, kIfButton, kIfLabel, kIfFieldSet, kIfLegend, kIfUList, kIfOList,
    kIfDList, kIfDirectory, kIfMenu, kIfLI, kIfBlockquote, kIfDiv, kIfParagraph, kIfHeading, kIfQuote, kIfPre, kIfBR,
    kIfBaseFont, kIfFont, kIfHR, kIfMod, kIfAnchor, kIfImage, kIfObject, kIfParam, kIfApplet, kIfMap, kIfArea,
    kIfScript, kIfTable, kIfTableCaption, kIfTableCol, kIfTableSection, kIfTableRow, kIfTableCell, kIfFrameSet,
    kIfFrame, kIfIFrame, kIfCount
};
static_assert(kIfCount == 73);
constexpr int32_t IfId(int32_t index) { return 256 + index; }

// A level-1 descriptor: the core's record, then the interface of the object
// the attribute gives (-1 for other values).
struct TDOM1AttrInfo {
    TDOMAttrRecord fRecord;
    int32_t fResultIf;
};
inline int32_t DOM1_ResultIf(const TDOMAttrRecord* record)
{
    return reinterpret_cast<const TDOM1AttrInfo*>(record)->fResultIf;
}
inline tova_bool DOM1_Named(const TDOMAttrRecord* record, const char* name)
{
    for (int32_t i = 0; i < record->fToken.fLength; ++i)
        if (name[i] != record->fToken.fName[i])
            return tova_false;
    return name[record->fToken.fLength] == 0;
}

// ---- Family routines (node and document) ----
#define TOVA_DOM1_FAMILY(name)                                                                                   \
    int32_t name(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record, TDOMValue* value, \
                 int32_t mode)
TOVA_DOM1_FAMILY(DOM1_ROAttr_DOMString);
TOVA_DOM1_FAMILY(DOM1_ROAttr_DOMString_nodeName);
TOVA_DOM1_FAMILY(DOM1_ROAttr_DOMString_tagName);
TOVA_DOM1_FAMILY(DOM1_ROAttr_DOMString_url);
TOVA_DOM1_FAMILY(DOM1_ROAttr_DOMString_attr);
TOVA_DOM1_FAMILY(DOM1_ROAttr_Document);
TOVA_DOM1_FAMILY(DOM1_ROAttr_Element);
TOVA_DOM1_FAMILY(DOM1_ROAttr_HTMLFormElement);
TOVA_DOM1_FAMILY(DOM1_ROAttr_Node);
TOVA_DOM1_FAMILY(DOM1_ROAttr_SimpleList);
TOVA_DOM1_FAMILY(DOM1_ROAttr_SimpleObj);
TOVA_DOM1_FAMILY(DOM1_ROAttr_boolean);
TOVA_DOM1_FAMILY(DOM1_ROAttr_long_offset);
TOVA_DOM1_FAMILY(DOM1_ROAttr_long_unsignedlong);
TOVA_DOM1_FAMILY(DOM1_ROAttr_unsignedshort);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_nodeValue);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_HTML);
TOVA_DOM1_FAMILY(DOM1_RWAttr_HTMLElement);
TOVA_DOM1_FAMILY(DOM1_RWAttr_HTMLTableCaptionElement);
TOVA_DOM1_FAMILY(DOM1_RWAttr_HTMLTableSectionElement);
TOVA_DOM1_FAMILY(DOM1_RWAttr_SimpleList);
TOVA_DOM1_FAMILY(DOM1_RWAttr_SimpleObj);
TOVA_DOM1_FAMILY(DOM1_RWAttr_long_nth);
TOVA_DOM1_FAMILY(DOM1_RWAttr_SimpleObj_script);
// ---- Family routines (HTML element attributes) ----
TOVA_DOM1_FAMILY(DOM1_MixAttr_DOMString_HTMLCollection_long_rows);
TOVA_DOM1_FAMILY(DOM1_MixAttr_DOMString_name);
TOVA_DOM1_FAMILY(DOM1_MixAttr_DOMString_target);
TOVA_DOM1_FAMILY(DOM1_MixAttr_DOMString_text);
TOVA_DOM1_FAMILY(DOM1_MixAttr_DOMString_type);
TOVA_DOM1_FAMILY(DOM1_MixAttr_DOMString_href);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_long_width);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_long_height);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_attr);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_attr_vl);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_cnAttrCh);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_cnAttrChOff);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_cnAttrCharset);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_cnAttrClass);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_cnAttrHttp);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_data);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_defaultValue);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_htmlFor);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_loc);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_long_attr);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_long_value);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_title);
TOVA_DOM1_FAMILY(DOM1_RWAttr_DOMString_uri);
TOVA_DOM1_FAMILY(DOM1_RWAttr_boolean);
TOVA_DOM1_FAMILY(DOM1_RWAttr_boolean_disabled);
TOVA_DOM1_FAMILY(DOM1_RWAttr_boolean_exist);
TOVA_DOM1_FAMILY(DOM1_RWAttr_long);
TOVA_DOM1_FAMILY(DOM1_RWAttr_long_attr);
TOVA_DOM1_FAMILY(DOM1_RWAttr_long_IE);
#undef TOVA_DOM1_FAMILY

// ---- Shared reads ----
namespace dom1 {

inline TJSClass* Engine(TJSThread* state) { return state->fClass; }
inline int32_t IfIndex(TJSThread* state, TJSObject object)
{
    const int32_t type = TDOMObj_GetInterface(state->fClass, object);
    return DOMIF_GetModuleNum(type) == 1 ? DOMIF_GetIndex(type) : -1;
}
TDOMPane* PaneOf(TJSThread* state, TJSObject object);
TPageOutline* OutlineOf(TJSThread* state, TJSObject object);
// The outline item of a NODE object; nil for any other object.
tova_pix ItemOf(TJSThread* state, TJSObject object);
const TDOM1PageProcs* Page();

// The answer of an attribute the object does not support: level 3, false.
int32_t Unsupported(TDOMBind* bind, TJSObject object, const TDOMAttrRecord* record);
// The script waits for the page and the access is repeated: false.
int32_t Wait(TJSThread* state);
// A string value of the text; false after the memory error (value undefined).
int32_t SetString(TJSThread* state, TDOMValue* value, const char* text, int32_t length);
int32_t SetEmpty(TDOMBind* bind, TDOMValue* value);
// The node object of an item (the document object for the root) or null.
int32_t NodeOrNull(TDOMBind* bind, TJSThread* state, TJSObject object, tova_pix item, TDOMValue* value);
// The first element of the kind inside the subtree of the object's item.
tova_pix FindInside(TPageOutline* outline, tova_pix top, const char* kind);
// The text of a value; nil after the memory error.
TJSString TextOf(TJSThread* state, const TDOMValue* value);
// A layout item's text item span and the text node it shows.
tova_bool TextItem(TPageOutline* outline, tova_pix item, TOutlineText* out);
// Colour texts: "transparent" for 0xFF000000, else "#RRGGBB"; a CSS colour
// value (a name or #rgb / #rrggbb) of a text; false when it is none.
int32_t ColourText(TJSThread* state, TDOMValue* value, uint32_t colour);
tova_bool ParseColour(const char* text, int32_t length, uint32_t* out);
// The page layout behind the pane's browser pane; nil: none yet.
const TDOMPageLayout* LayoutOf(TDOMPane* pane);
// The item is not yet parsed far enough: after the window's readable
// position or in another tree (TTree_ComparePosition).
tova_bool NotReadYet(TDOMPane* pane, tova_pix item);
// The index of an option within its select (TPageInput_OptionIndex), -1 when it belongs to none.
int32_t OptionIndex(TDOMPane* pane, TDOMPageInput* option, TDOMPageInput** out_select);

}  // namespace dom1

}  // namespace tova2
