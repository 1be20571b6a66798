// DOM bindings: the level-2 module: an element's style objects (its
// declared `style` and its computed `currentStyle`), the style-sheet list,
// style sheets and media lists, their hashed name tables, and the handler
// every CSS property name of a style object goes through.
#pragma once

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libwww/dom/tova_dom_bind.h"

enum : int32_t {
    TOVA_DOM2_IF_CSS2PROPERTIES = 512,
    TOVA_DOM2_IF_CURRENTSTYLE = 513,
    TOVA_DOM2_IF_STYLESHEETLIST = 514,
    TOVA_DOM2_IF_STYLESHEET = 515,
    TOVA_DOM2_IF_MEDIALIST = 516,
    TOVA_DOM2_IF_CSSSTYLEDECLARATION = 517,
};

extern const TDOMIfModule kTDOM2Module;
// Gives the class the level-2 table its flags ask for: without the cssText
// row for TOVA_DOM_CLASS_OLDER_STYLES. The modules' installation calls it,
// after the browser's set-up has set the flags.
void DOM2_InstallStyleTable(TDOMBindClass* klass);

// The records of the level-2 name tables: a token head, then the columns.
struct TDOM2MethodToken {
    TToken fToken;
    int32_t fArgCount;
    uint32_t fInterfaces;
};
struct TDOM2AttrToken {
    TToken fToken;
    uint32_t fFlags;
    int32_t fValueInterface;  // -1 for none
    uint32_t fInterfaces;
};
static_assert(sizeof(TDOM2MethodToken) == 20 && sizeof(TDOM2AttrToken) == 24);

// The names looked up exactly (case counts); nil for a name not in the table.
const TDOM2MethodToken* DOM2_FindMethodToken(const char* name, int32_t length);
const TDOM2AttrToken* DOM2_FindAttrToken(const char* name, int32_t length);

// The element's style object, made once per element: with `computed` its
// read-only CurrentStyle, else its CSS2Properties. Nil with the memory error
// (`out` undefined).
TJSObject TDOM2_StyleObject(TJSThread* thread, TJSObject element, tova_bool computed, TJSValue* out);

// Every CSS property name of a style object, and its `cssText`.
int32_t DOM2_RWAttr_DOMString_style(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                    const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
