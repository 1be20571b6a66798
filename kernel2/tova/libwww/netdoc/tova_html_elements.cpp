// The HTML element and attribute tables, laid out at build time.
#include "tova/libwww/netdoc/tova_html_elements.h"

#include <iterator>

namespace tova2 {

namespace {

// Builds the HTML element and attribute name tables at compile time and finds entries in them by
// text or by index. Names and the elements' kind, flags and class words are joined purely by
// position. Outline items and attribute names are resolved to these entries, directly when they
// already point into the table and by their text otherwise, with a fixed unknown entry in place of
// null. Adding elements and attributes to an outline and searching for the open form build on
// those entries. The tables are constant, so lookups change no shared state.
constexpr const char* kElementNames[] = {
    "a", "abbr", "acronym", "address", "applet", "area", "b", "base", "basefont", "bdo", "bgsound", "big",
    "blink", "blockquote", "body", "br", "button", "caption", "_x_caption", "center", "cite", "code", "col",
    "colgroup", "dd", "del", "dfn", "dir", "div", "dl", "dt", "em", "embed", "fieldset", "font", "form",
    "_end-form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "html", "i", "iframe",
    "image", "img", "input", "ins", "isindex", "kbd", "label", "legend", "li", "link", "map", "marquee", "menu",
    "meta", "nobr", "noembed", "noframes", "noscript", "object", "ol", "optgroup", "option", "p", "param",
    "plaintext", "pre", "q", "s", "samp", "script", "select", "small", "span", "strike", "strong", "style",
    "sub", "sup", "table", "tbody", "td", "_x_td", "textarea", "tfoot", "th", "thead", "title", "tr", "_x_tr",
    "tt", "u", "ul", "var", "wbr", "xmp",
};

// A name's position is the index that HTMLAttributeInfo_Find takes when called without a name:
// "abbr" is 0, "accept-charset" 1, "accept" 2. Inserting a name shifts the index of those behind
// it. The order is not strictly alphabetical, so do not search it as sorted.
constexpr const char* kAttrNames[] = {
    "abbr", "accept-charset", "accept", "accesskey", "action", "align", "alink", "alt", "archive", "axis",
    "background", "bgcolor", "bgproperties", "border", "bordercolor", "bottommargin", "cellpadding",
    "cellspacing", "char", "charoff", "charset", "checked", "cite", "class", "classid", "clear", "code",
    "codebase", "codetype", "color", "cols", "colspan", "compact", "content", "coords", "data", "datetime",
    "declare", "defer", "dir", "disabled", "enctype", "face", "for", "frame", "frameborder", "headers", "height",
    "hidden", "href", "hreflang", "hspace", "http-equiv", "id", "ismap", "label", "lang", "language",
    "leftmargin", "link", "longdesc", "lowsrc", "marginheight", "marginwidth", "maxlength", "media", "method",
    "multiple", "name", "nohref", "noresize", "noshade", "nowrap", "object", "onabort", "onblur", "onchange",
    "onclick", "ondblclick", "onerror", "onfocus", "onkeydown", "onkeypress", "onkeyup", "onload",
    "onmousedown", "onmousemove", "onmouseout", "onmouseover", "onmouseup", "onreset", "onselect", "onsubmit",
    "onunload", "profile", "prompt", "readonly", "rel", "rev", "rightmargin", "rows", "rowspan", "rules",
    "scheme", "scope", "scroll", "scrolling", "selected", "shape", "size", "span", "src", "standby", "start",
    "style", "summary", "tabbable", "tabindex", "target", "text", "title", "topmargin", "type", "usemap",
    "valign", "value", "valuetype", "version", "vlink", "vspace", "width", "wrap", "behavior", "direction",
    "loop", "scrollamount", "scrolldelay", "xmlns", "jad",
};
// Stops the build when a name is added or dropped without changing its count in the header. It
// does not notice two names that changed places, and it does not look at kFields.
static_assert(std::size(kElementNames) == TOVA_HTML_ELEMENT_COUNT && std::size(kAttrNames) == TOVA_HTML_ATTR_COUNT);

// The words an element has beyond its token; LayOutElements copies them into the TElementInfo of
// the same index.
struct TElementFields {
    int32_t fKind;
    uint32_t fFlags;
    uint32_t fClass;
};

// Row i belongs to name i of kElementNames, and only the order ties them; the name behind each row
// is just a comment. "br" is name 15, so it gets row 15 with kind 1 and flags 0x2080. A new
// element needs its name and its row at the same place in both lists.
constexpr TElementFields kFields[] = {
    {11, 0x0, 0x138},  // a
    {2, 0x0, 0x113},  // abbr
    {2, 0x0, 0x113},  // acronym
    {3, 0x6002, 0x113},  // address
    {36, 0xa080, 0x13c},  // applet
    {38, 0x1, 0x13e},  // area
    {2, 0x0, 0x113},  // b
    {9, 0x2001, 0x119},  // base
    {1, 0x2001, 0x134},  // basefont
    {2, 0x0, 0x113},  // bdo
    {1, 0x2001, 0x113},  // bgsound
    {2, 0x0, 0x113},  // big
    {2, 0x0, 0x113},  // blink
    {3, 0x6202, 0x12d},  // blockquote
    {10, 0x6001, 0x11c},  // body
    {1, 0x2080, 0x133},  // br
    {27, 0x2000, 0x123},  // button
    {13, 0x600c, 0x141},  // caption
    {13, 0x600c, 0x113},  // _x_caption
    {3, 0x6002, 0x113},  // center
    {2, 0x0, 0x113},  // cite
    {2, 0x0, 0x113},  // code
    {15, 0x2004, 0x142},  // col
    {14, 0x600c, 0x142},  // colgroup
    {24, 0x6402, 0x113},  // dd
    {2, 0x0, 0x137},  // del
    {2, 0x0, 0x113},  // dfn
    {23, 0x6202, 0x12a},  // dir
    {3, 0x6002, 0x12e},  // div
    {3, 0x6402, 0x129},  // dl
    {24, 0x6402, 0x113},  // dt
    {2, 0x0, 0x113},  // em
    {1, 0x80, 0x113},  // embed
    {3, 0x6802, 0x125},  // fieldset
    {2, 0x0, 0x135},  // font
    {25, 0x6002, 0x11d},  // form
    {25, 0x0, 0x113},  // _end-form
    {20, 0x2101, 0x147},  // frame
    {19, 0x6101, 0x146},  // frameset
    {3, 0x6002, 0x130},  // h1
    {3, 0x6002, 0x130},  // h2
    {3, 0x6002, 0x130},  // h3
    {3, 0x6002, 0x130},  // h4
    {3, 0x6002, 0x130},  // h5
    {3, 0x6002, 0x130},  // h6
    {8, 0x6001, 0x115},  // head
    {1, 0x2082, 0x136},  // hr
    {7, 0x2001, 0x114},  // html
    {2, 0x0, 0x113},  // i
    {21, 0x2000, 0x148},  // iframe
    {1, 0x80, 0x139},  // image
    {1, 0x80, 0x139},  // img
    {26, 0x80, 0x121},  // input
    {2, 0x0, 0x137},  // ins
    {1, 0x0, 0x11a},  // isindex
    {2, 0x0, 0x113},  // kbd
    {2, 0x0, 0x124},  // label
    {28, 0x6800, 0x126},  // legend
    {22, 0x6202, 0x12c},  // li
    {40, 0x2001, 0x116},  // link
    {37, 0x0, 0x13d},  // map
    {3, 0x6002, 0x113},  // marquee
    {23, 0x6202, 0x12b},  // menu
    {39, 0x2001, 0x118},  // meta
    {2, 0x0, 0x113},  // nobr
    {41, 0x1, 0x113},  // noembed
    {42, 0x1, 0x113},  // noframes
    {43, 0x1, 0x113},  // noscript
    {3, 0x2080, 0x13a},  // object
    {23, 0x6202, 0x128},  // ol
    {29, 0x7000, 0x11f},  // optgroup
    {30, 0x3000, 0x120},  // option
    {3, 0x6002, 0x12f},  // p
    {1, 0xa000, 0x13b},  // param
    {33, 0x10000, 0x113},  // plaintext
    {35, 0x14002, 0x132},  // pre
    {2, 0x0, 0x131},  // q
    {2, 0x0, 0x113},  // s
    {2, 0x0, 0x113},  // samp
    {5, 0x1005, 0x13f},  // script
    {31, 0x3080, 0x11e},  // select
    {2, 0x0, 0x113},  // small
    {2, 0x0, 0x113},  // span
    {2, 0x0, 0x113},  // strike
    {2, 0x0, 0x113},  // strong
    {6, 0x1, 0x11b},  // style
    {2, 0x0, 0x113},  // sub
    {2, 0x0, 0x113},  // sup
    {12, 0x6004, 0x140},  // table
    {16, 0x602c, 0x143},  // tbody
    {18, 0x6044, 0x145},  // td
    {18, 0x6044, 0x113},  // _x_td
    {32, 0x10080, 0x122},  // textarea
    {16, 0x602c, 0x143},  // tfoot
    {18, 0x6044, 0x145},  // th
    {16, 0x602c, 0x143},  // thead
    {4, 0x4001, 0x117},  // title
    {17, 0x6014, 0x144},  // tr
    {17, 0x6014, 0x113},  // _x_tr
    {2, 0x0, 0x113},  // tt
    {2, 0x0, 0x113},  // u
    {23, 0x6202, 0x127},  // ul
    {2, 0x0, 0x113},  // var
    {1, 0x0, 0x113},  // wbr
    {34, 0x14000, 0x113},  // xmp
};

// Lays out the names first and then writes kind, flags and class over the entries by index, which
// relies on entry i still being name i after the layout.
constexpr auto LayOutElements()
{
    auto data = TTokenTable_LayOut<128, true, TElementInfo>(kElementNames);
    for (size_t i = 0; i < std::size(kFields); ++i) {
        data.fEntries[i].fKind = kFields[i].fKind;
        data.fEntries[i].fFlags = kFields[i].fFlags;
        data.fEntries[i].fClass = kFields[i].fClass;
    }
    return data;
}

// Being constexpr, the data exists before any constructor runs, so lookups also work during static
// initialization.
constexpr auto kElementData = LayOutElements();
// Attributes have no further words, so their entries are plain TToken.
constexpr auto kAttrData = TTokenTable_LayOut<128, true, TToken>(kAttrNames);

}  // namespace

constexpr TTokenTable cTova_HTMLElementInfo = TTokenTable_Of(kElementData);
constexpr TTokenTable cTova_HTMLAttrInfo = TTokenTable_Of(kAttrData);
// Given for an item that is not an element and for a name without an entry, so callers of
// TOutlineItem_GetHTMLElementInfo can read the fields without a null test.
constinit const TElementInfo cTova_UnknownElementInfo = {{">UNKNOWN<", 0, TOVA_TOKEN_CHAIN_END, -1, 9}, 3, 0, 0x113};
// This entry and the next lie outside kElementData, so the range test in
// TOutlineItem_GetHTMLElementInfo misses them and it compares with each by address. Another
// special entry would have to be added there as well, or it would be looked up by its text.
constinit const TElementInfo cTova_RemovedElementInfo = {{">REMOVED<", 0, TOVA_TOKEN_CHAIN_END, 106, 9}, 3, 0, 0x113};
constinit const TElementInfo cTova_IgnoredElementInfo = {{">IGNORED<", 0, TOVA_TOKEN_CHAIN_END, 107, 9}, 2, 0, 0x113};

// Without a name, `length` is an index and not a length: 0 gives "a", 104 gives "xmp", and 105 or
// a negative number gives null.
const TElementInfo* HTMLElementInfo_Find(const char* name, int32_t length)
{
    if (!name)
        return length >= 0 && length < TOVA_HTML_ELEMENT_COUNT ? &kElementData.fEntries[length] : nullptr;
    // The lookup deals in TToken pointers. The cast back holds because this table was laid out
    // with TElementInfo entries, whose first member is the token.
    return reinterpret_cast<const TElementInfo*>(TToken_LookupICS(&cTova_HTMLElementInfo, name, length));
}

// `length` has the same double use as in HTMLElementInfo_Find: without a name, 2 gives "accept",
// and an index outside the table gives null.
const TToken* HTMLAttributeInfo_Find(const char* name, int32_t length)
{
    if (!name)
        return length >= 0 && length < TOVA_HTML_ATTR_COUNT ? &kAttrData.fEntries[length] : nullptr;
    return TToken_LookupICS(&cTova_HTMLAttrInfo, name, length);
}

// Resolves an element in one of three ways: by the entry its name already holds, by the text of an
// entry from another table, or by the name's own text when it has no entry. The result is never
// null and points at constant data, so it may be kept after the item is gone.
const TElementInfo* TOutlineItem_GetHTMLElementInfo(TPageOutline* outline, tova_pix item)
{
    if (!item || TPageOutline_KindOf(outline, item) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return &cTova_UnknownElementInfo;
    auto* element = static_cast<TOutlineElement*>(TTree_LockItem(&outline->fTree, item));
    const TElementInfo* info = nullptr;
    if (const TToken* entry = TAttrName_Entry(&element->fName)) {
        const auto* first = &kElementData.fEntries[0];
        // Only the address is used at first; the entry is treated as a TElementInfo once the tests
        // below show that it is one.
        const auto* found = reinterpret_cast<const TElementInfo*>(entry);
        // A name of another table is looked up by its text.
        if ((found >= first && found < first + TOVA_HTML_ELEMENT_COUNT) || found == &cTova_RemovedElementInfo ||
            found == &cTova_IgnoredElementInfo)
            info = found;
        else
            info = HTMLElementInfo_Find(entry->fName, entry->fLength);
    } else {
        const char* text = nullptr;
        int32_t length = 0;
        // If the text cannot be locked, info stays null and the unknown entry is returned; the
        // unlock belongs only to a successful lock.
        if (TAttrName_LockText(&element->fName, &text, &length)) {
            info = HTMLElementInfo_Find(text, length);
            TAttrName_UnlockText(&element->fName);
        }
    }
    // Both branches come through here, so the lock is released whether or not an entry was found.
    TTree_UnlockItem(&outline->fTree, item);
    return info ? info : &cTova_UnknownElementInfo;
}

// Makes the element first and then links it behind the last child of `parent`. `position` is only
// handed to TPageOutline_MakeElement and does not choose the place among the siblings. With a nil
// parent the element is returned unlinked, and linking it is up to the caller.
tova_pix TPageOutline_AddHTMLElement(TPageOutline* outline, const TElementInfo* info, tova_pix parent,
                                     int32_t position)
{
    TAttrName name;
    if (!TAttrName_InitKnown(&name, cTova_LangHTML, &info->fToken))
        return tova_pix_nil;
    const tova_pix pix = TPageOutline_MakeElement(outline, &name, tova_pix_nil, position);
    TAttrName_Tidy(&name);
    if (pix && parent)
        TTree_ChainChildAfter(&outline->fTree, parent, TTree_LastChild(&outline->fTree, parent), pix);
    return pix;
}

// An entry from kAttrData is returned as it is, while one from another table is exchanged for this
// table's entry of the same text, so callers can compare the result by address or id. Names not
// found give cTova_UnknownAttrEntry, never null.
const TToken* TAttrName_AttributeInfo(const TAttrName* name)
{
    const TToken* info = nullptr;
    if (const TToken* entry = TAttrName_Entry(name)) {
        const TToken* first = &kAttrData.fEntries[0];
        info = entry >= first && entry < first + TOVA_HTML_ATTR_COUNT ? entry
                                                                      : HTMLAttributeInfo_Find(entry->fName, entry->fLength);
    } else {
        const char* text = nullptr;
        int32_t length = 0;
        if (TAttrName_LockText(name, &text, &length)) {
            info = HTMLAttributeInfo_Find(text, length);
            TAttrName_UnlockText(name);
        }
    }
    return info ? info : &cTova_UnknownAttrEntry;
}

tova_bool TAttrList_AppendHTML(tova_pix list, TPageOutline* outline, const TToken* attr, const char* value,
                               int32_t length)
{
    TAttrName name;
    if (!TAttrName_InitKnown(&name, cTova_LangHTML, attr))
        return tova_false;
    // The result is held so that the name is tidied on failure as well as on success.
    const tova_bool ok = TAttrList_SetAt(list, outline, &name, value, length, tova_false, -1);
    TAttrName_Tidy(&name);
    return ok;
}

// A form lasts until an _end-form element, not until the end of its own subtree, so an earlier
// sibling form is found as well as an ancestor. For the siblings form, input the input gets the
// form; for form, _end-form, input it gets nil.
tova_pix TPageOutline_FindOpenForm(TPageOutline* outline, tova_pix node)
{
    if (!node)
        return tova_pix_nil;
    // Backwards from the node's start: earlier elements are entered from
    // their end and left at their start, ancestors only left.
    TTreeTraverse walk{node, TOVA_UP, 1};
    for (;;) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = 0;
        TTreeTraverse_Prev(&walk, &outline->fTree, &pix, &direction);
        if (!pix)
            return tova_pix_nil;
        const int32_t kind = TPageOutline_KindOf(outline, pix);
        // Nothing lies before the root, so reaching it means that no form is open.
        if (kind == TOVA_OUTLINE_TYPEID_ROOT)
            return tova_pix_nil;
        if (kind != TOVA_OUTLINE_TYPEID_ELEMENT)
            continue;
        // Going through the resolver also recognizes a form whose name is held as text or comes
        // from another table.
        const int32_t id = TOutlineItem_GetHTMLElementInfo(outline, pix)->fToken.fID;
        if (id == TOVA_TOKEN_HTEL_end_form)
            return tova_pix_nil;
        // A form counts only when it is left at its start, after its content has been passed. If
        // an _end-form lies inside it, the walk enters the form from its end, meets that element
        // and returns nil above; accepting the form on entry would wrongly report it as open.
        if (id == TOVA_TOKEN_HTEL_form && direction == TOVA_UP)
            return pix;
    }
}

}  // namespace tova2
