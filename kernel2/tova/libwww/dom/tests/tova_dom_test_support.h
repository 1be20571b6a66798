// Page outlines the DOM tests build by hand: HTML elements with attributes
// chained last under their parent, and the layout item an element points at.
#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

using DOMTestAttrs = std::initializer_list<std::pair<const char*, const char*>>;

// An attribute the HTML table does not know is named by its text.
inline tova_pix DOMTest_Element(TPageOutline* outline, tova_pix parent, const char* kind, DOMTestAttrs attrs = {})
{
    TAttrName name;
    EXPECT_TRUE(TAttrName_InitKnown(&name, cTova_LangHTML, HTMLElement_LookupName(kind, int32_t(std::strlen(kind)))));
    tova_pix list = tova_pix_nil;
    if (attrs.size()) {
        list = TAttrList_New(outline, int32_t(attrs.size()));
        for (const auto& [key, value] : attrs) {
            TAttrName attr;
            const TToken* known = HTMLAttr_LookupName(key, int32_t(std::strlen(key)));
            EXPECT_TRUE(known ? TAttrName_InitKnown(&attr, cTova_LangHTML, known)
                              : TAttrName_InitText(&attr, cTova_LangHTML, key, int32_t(std::strlen(key))));
            EXPECT_TRUE(TAttrList_SetAt(list, outline, &attr, value, int32_t(std::strlen(value)), tova_false, -1));
        }
    }
    const tova_pix item = TPageOutline_MakeElement(outline, &name, list, -1);
    TTree_ChainChildAfter(&outline->fTree, parent, TTree_LastChild(&outline->fTree, parent), item);
    return item;
}

// The element item is copied out and back: tree items are only 4-aligned.
inline void DOMTest_SetLayoutItem(TPageOutline* outline, tova_pix item, tova_pix layout)
{
    TOutlineElement element;
    void* at = TTree_LockItem(&outline->fTree, item);
    std::memcpy(&element, at, sizeof element);
    element.fEditorElement = layout;
    std::memcpy(at, &element, sizeof element);
    TTree_UnlockItem(&outline->fTree, item);
}

}  // namespace tova2
