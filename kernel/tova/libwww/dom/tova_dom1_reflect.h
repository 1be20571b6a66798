// DOM bindings: the level-1 attributes of HTML elements that mirror one of
// the element's content attributes: reading gives the attribute's text (or
// a number, colour, absolute URL or presence), writing sets it.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "tova/libwww/dom/tova_dom_bind.h"

// The interface set of a record: the given level-1 interfaces.
constexpr std::array<uint32_t, 3> TDOM1_Interfaces(std::initializer_list<int32_t> interfaces)
{
    std::array<uint32_t, 3> b{};
    for (const int32_t id : interfaces)
        b[size_t((id - 256) / 32)] |= 1u << ((id - 256) % 32);
    return b;
}

// A family table's record of the name (or, with no name, at that index)
// and its routine; nil when there is none.
const TDOMAttrRecord* TDOM1_TableLookup(const TDOMAttrRecord* records, const TDOMAttrHandler* families, size_t count,
                                        const char* name, int32_t length, TDOMAttrHandler* out_handler);

// The record of the name (or, with no name, of that index in this table)
// and its family routine; nil when the name is not one of these.
const TDOMAttrRecord* TDOM1_ReflectLookup(const char* name, int32_t length, TDOMAttrHandler* out_handler);

// `name`: an attribute node's own name; the name attribute of the HTML
// elements that carry one. The interfaces carrying it are its set.
int32_t DOM1_MixAttr_DOMString_name(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                    const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
extern const uint32_t kTDOM1_NameCarriers[3];

// hspace, vspace and the counts; a control's `maxLength` as its depot keeps it.
int32_t DOM1_RWAttr_long_attr(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
