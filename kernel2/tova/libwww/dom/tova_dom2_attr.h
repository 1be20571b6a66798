// The level-2 style attributes: the `style` object (CSS2Properties) of an
// element reads its computed style as CSS text and writes a property by
// handing the text to the style system's value parser of that property,
// whose declarations the layout applies; and the style-sheet interfaces,
// declared but not served. One static table of 131 records in name order,
// the map from attributes to the style system's properties, the value texts
// and the shorthand readers.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

namespace tova2 {

struct TStyleTuple;
struct TDOMPageLayout;

inline constexpr int32_t TOVA_DOM2_ATTR_COUNT = 131;
inline constexpr int32_t TOVA_DOM2_ATTR_BUCKETS = 79;
inline constexpr int32_t TOVA_DOM2_KEYWORD_COUNT = 160;
inline constexpr int32_t TOVA_DOM2_KEYWORD_UNDEFINED = 159;
inline constexpr int32_t TOVA_DOM2_KEYWORD_INHERIT = 51;
inline constexpr int32_t TOVA_DOM2_IDCONV_ROWS = 102;
enum : int32_t {
    TOVA_DOM2_STYLESHEETLIST = 513,
    TOVA_DOM2_STYLESHEET = 514,
    TOVA_DOM2_MEDIALIST = 515,
};

const TDOMAttrRecord* DOM2_LookupAttr(const char* name, int32_t length, int32_t id);

// A reader turns the element's style into text: a new block of the memory
// manager, nil for no value.
using TDOM2Reader = char* (*)(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
// The row's property index and reader; -3 without a row.
int32_t IdConvTable_ToCsspId(const TDOMAttrRecord* info, TDOM2Reader* out_reader);
// The row's style name id (-1 shorthands, -2 paged media); -3 without a row.
int32_t IdConvTable_ToNameId(const TDOMAttrRecord* info);

// ---- Value texts (each a new block, nil for none or without memory) ------------------------------
char* DOM2_IntToText(int32_t value);
char* DOM2_LengthToText(int32_t value, int32_t unit);
char* DOM2_KeywordToText(int32_t keyword);
char* DOM2_DecorationToText(uint32_t flags);
char* DOM2_ColorToText(uint32_t color);
char* DOM2_URLToText(const char* text, int32_t length);
char* DOM2_StringToText(const char* text, int32_t length);
// Joins the texts present with single spaces, freeing them; nil when none is.
char* DOM2_JoinTexts(char** texts, int32_t n);
// Top, right, bottom, left: none when one is absent; left goes when it equals
// right, then bottom when it equals top, then right when it equals top.
char* DOM2_CompactSides(char** sides);

// ---- Readers --------------------------------------------------------------------------------------
char* DOM2_Shorthand_NO(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_background(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_border(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_border_SIDE(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_borderColor(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_borderStyle(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_borderWidth(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_font(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_listStyle(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_margin(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_padding(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
char* DOM2_Shorthand_outline(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);

// The change of style of one attribute (every one but zIndex).
void DOM2_ChangeStyle(TJSThread* state, TJSObject element, TDOMPane* pane, tova_pix item, const TDOMValue* value,
                      const TDOMAttrRecord* info);

// ---- The stacking change (tova_dom2_zindex.cpp) ------------------------------------------------
// zIndex of the element's layout item: a read of its box, or a write to its
// box and to those of the inheriting descendants; false when a write fails.
tova_bool DOM2_ZIndex(TJSThread* state, TDOMPane* pane, tova_pix item, TDOMValue* value, int32_t mode);
// One box: true when served (table parts serve without effect).
tova_bool DOM2_RWAttr(const TDOMPageLayout* layout, tova_pix box, const TDOMAttrRecord* info, TDOMValue* value,
                      tova_bool get, TJSThread* state);
// The element item holds the property as "inherit" in its own style; without
// it only visibility counts as inherited.
tova_bool DOM2_IsInherit(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info);
// A string is read as a signed decimal, an integer taken as it is, anything
// else is 0; the result is an integer value.
void DOM2_ToInteger(const TDOMValue* value, TDOMValue* out);

// ---- Family routines ------------------------------------------------------------------------------
int32_t DOM2_RWAttr_DOMString_style(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM2_ROAttr_DOMString(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM2_ROAttr_Node(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM2_ROAttr_SimpleObj(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM2_ROAttr_unsignedlong(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM2_RWAttr_DOMString(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM2_RWAttr_boolean(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);

}  // namespace tova2
