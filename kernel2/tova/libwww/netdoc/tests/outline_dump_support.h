// A document tree as text for the parser tests: elements by name with their
// children in parentheses, texts quoted, the root's children in a row.
#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

// The element's name; by default from the HTML tables.
using TOutlineDumpName = std::function<const char*(tova_pix item)>;

// `attributes`: names whose values are shown as [name=value] after the element's name.
inline std::string DumpOutline(TPageOutline* outline, tova_pix item, const TOutlineDumpName& name = nullptr,
                               std::initializer_list<const char*> attributes = {})
{
    TTree* tree = &outline->fTree;
    std::string out;
    switch (TPageOutline_KindOf(outline, item)) {
    case TOVA_OUTLINE_TYPEID_ELEMENT: {
        out = name ? name(item) : TOutlineItem_GetHTMLElementInfo(outline, item)->fToken.fName;
        for (const char* attr : attributes) {
            int32_t offset = 0;
            int32_t length = 0;
            if (!TOutlineItem_FindAttr(outline, item, attr, int32_t(strlen(attr)), -1, cTova_LangHTML, &offset,
                                       &length))
                continue;
            const char* bytes = TPageOutline_LockText(outline);
            out += std::string("[") + attr + "=" + std::string(bytes + offset, size_t(length)) + "]";
            TPageOutline_UnlockText(outline);
        }
        tova_pix child = TTree_FirstChild(tree, item);
        if (child) {
            out += "(";
            for (; child; child = TTree_Next(tree, child))
                out += DumpOutline(outline, child, name, attributes) + (TTree_Next(tree, child) ? "," : "");
            out += ")";
        }
        return out;
    }
    case TOVA_OUTLINE_TYPEID_TEXT: {
        auto* text = static_cast<TOutlineText*>(TTree_LockItem(tree, item));
        const int32_t offset = text->fOffset;
        const int32_t length = text->fLength;
        TTree_UnlockItem(tree, item);
        const char* bytes = TPageOutline_LockText(outline);
        out = "'" + std::string(bytes + offset, size_t(length)) + "'";
        TPageOutline_UnlockText(outline);
        return out;
    }
    default:
        for (tova_pix child = TTree_FirstChild(tree, item); child; child = TTree_Next(tree, child))
            out += DumpOutline(outline, child, name, attributes);
        return out;
    }
}

}  // namespace tova2
