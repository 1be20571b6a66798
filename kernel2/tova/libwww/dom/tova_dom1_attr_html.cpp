// The level-1 families of the HTML element and document attributes: plain,
// renamed and capitalised string attributes, URLs, numbers and booleans,
// the form controls, the document colours, sizes, title and cookie, and the
// anchor URL parts.
#include <cstring>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom1_private.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

using namespace dom1;

namespace {

bool IsGet(int32_t mode) { return mode == TOVA_DOM_ATTR_GET; }

int32_t Attr(TDOMBind* bind, TJSThread* state, TJSObject object, const char* name, TDOMValue* value, int32_t mode,
             tova_bool capitalize = tova_false)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    return TDOMUtil_GetSetAttribute(bind, state, object, name, value, IsGet(mode), IsGet(mode) && capitalize);
}

int32_t Long(TDOMBind* bind, TJSThread* state, TJSObject object, const char* name, TDOMValue* value, int32_t mode)
{
    return mode == TOVA_DOM_ATTR_CANWRITE || TDOMUtil_GetSetAttrLong(bind, state, object, name, value, IsGet(mode));
}

int32_t Present(TDOMBind* bind, TJSThread* state, TJSObject object, const char* name, TDOMValue* value, int32_t mode)
{
    return mode == TOVA_DOM_ATTR_CANWRITE || TDOMUtil_GetSetAttrPresent(bind, state, object, name, value, IsGet(mode));
}

bool IsControl(int32_t index)
{
    return index == kIfSelect || index == kIfOption || index == kIfInput || index == kIfTextArea ||
           index == kIfButton;
}

// ---- The document and body colours ----
struct ColourAttr {
    const char* fName;
    const char* fMarkup;  // nil: the layout's colours
};
constexpr ColourAttr kColours[] = {
    {"bgColor", nullptr}, {"fgColor", nullptr},  {"text", nullptr},      {"alinkColor", "alink"},
    {"aLink", "alink"},   {"linkColor", "link"}, {"link", "link"},       {"vlinkColor", "vlink"},
    {"vLink", "vlink"},
};

// The style property and style name id of `color`.
constexpr int32_t kColourProperty = 18;
constexpr int32_t kColourName = 23;

// The layout item whose `color` is the page's text colour: the first child
// of the first child of the layout root.
tova_pix TextColourItem(TDOMPane* pane)
{
    const TDOM1PageProcs* page = Page();
    const tova_pix root = page->fLayoutRoot ? page->fLayoutRoot(pane) : tova_pix_nil;
    const tova_pix first = root && page->fLayoutFirstChild ? page->fLayoutFirstChild(pane, root) : tova_pix_nil;
    return first ? page->fLayoutFirstChild(pane, first) : tova_pix_nil;
}

// A colour of the document or body element; false when the object has no body.
int32_t BodyColour(TDOMBind* bind, TJSThread* state, TJSObject object, const ColourAttr& colour, TDOMValue* value,
                   int32_t mode)
{
    TDOMValue found;
    const TJSObject body = TDOMUtil_FindElement(bind, state, object, TOVA_DOM_TRAVERSE_MODE_TAG, "body", nullptr, 0,
                                                &found);
    if (!body)
        return 0;
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    // A body not read far enough yet has no colours to give or take.
    if (NotReadYet(PaneOf(state, body), ItemOf(state, body))) {
        if (IsGet(mode))
            TJSValue_SetUndefined(value);
        return 1;
    }
    if (colour.fMarkup)
        return Attr(bind, state, body, colour.fMarkup, value, mode);
    TDOMPane* pane = nullptr;
    const tova_pix layout = TDOMObj_GetLayoutItem(state, body, &pane);
    if (TJSThread_CheckBreakProgress(state))
        return 0;
    const bool background = std::strcmp(colour.fName, "bgColor") == 0;
    const tova_pix text_item = TextColourItem(pane);
    if (!layout || (!background && !text_item))
        return Wait(state);
    const TDOM1PageProcs* page = Page();
    const TDOMPageLayout* page_layout = LayoutOf(pane);
    if (IsGet(mode)) {
        if (background)
            return page->fBackground ? ColourText(state, value, page->fBackground(pane)) : 0;
        TStyleTuple colour_style{};
        colour_style.fName = kColourName;
        if (!page_layout || !page_layout->fReadStyle ||
            !page_layout->fReadStyle(page_layout->fLayout, text_item, &colour_style) ||
            colour_style.fType != TOVA_STYLE_TUPLE_COLOR) {
            TJSValue_SetUndefined(value);
            return 1;
        }
        return ColourText(state, value, colour_style.uObject.fColor);
    }
    const TJSString s = TextOf(state, value);
    if (!s)
        return 0;
    uint32_t rgb = 0;
    const char* text = TJSList_Lock(s);
    const int32_t length = TJSList_Length(s);
    if (ParseColour(text, length, &rgb)) {
        if (background && page->fSetBackground)
            page->fSetBackground(pane, rgb);
        else if (!background && page_layout && page_layout->fChangeStyle)
            page_layout->fChangeStyle(page_layout->fLayout, text_item, kColourProperty, kColourName, text, length,
                                 pane->fBase ? pane->fBase : pane->fURL, 0);
    }
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return 1;
}

const ColourAttr* ColourOf(const TDOMAttrRecord* record)
{
    for (const ColourAttr& c : kColours)
        if (DOM1_Named(record, c.fName))
            return &c;
    return nullptr;
}

// The pane's title, or the empty string; a write sets it in the document's character set.
int32_t PaneTitle(TDOMBind* bind, TJSThread* state, TDOMPane* pane, TDOMValue* value, int32_t mode)
{
    const TDOM1PageProcs* page = Page();
    if (IsGet(mode)) {
        const char* title = pane && page->fTitle ? page->fTitle(pane) : nullptr;
        return title ? SetString(state, value, title, int32_t(std::strlen(title))) : SetEmpty(bind, value);
    }
    const TJSString s = TextOf(state, value);
    if (!s)
        return 0;
    if (pane && page->fSetTitle)
        page->fSetTitle(pane, TJSList_Lock(s), TJSList_Length(s), state->fContext->fCharSet);
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return 1;
}

}  // namespace

// ---- Strings ---------------------------------------------------------------------------------------
int32_t DOM1_RWAttr_DOMString_attr(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                   TDOMValue* value, int32_t mode)
{
    const int32_t index = IfIndex(state, object);
    if (const ColourAttr* colour = ColourOf(record); colour && (index == kIfHTMLDocument || index == kIfBody))
        return BodyColour(bind, state, object, *colour, value, mode);
    return Attr(bind, state, object, record->fToken.fName, value, mode);
}

int32_t DOM1_RWAttr_DOMString_attr_vl(TDOMBind* bind, TJSThread* state, TJSObject object,
                                      const TDOMAttrRecord* record, TDOMValue* value, int32_t mode)
{
    if (DOM1_Named(record, "method")) {
        if (mode == TOVA_DOM_ATTR_CANWRITE)
            return 1;
        // The form record's method code follows the text: post in any case, else get.
        TDOMPane* pane = PaneOf(state, object);
        if (pane && pane->fFormOf && pane->fFormOf(pane, ItemOf(state, object)))
            return TDOMUtil_FormSetting(bind, state, object, "method", value, IsGet(mode));
        return Attr(bind, state, object, "method", value, mode);
    }
    return Attr(bind, state, object, record->fToken.fName, value, mode, tova_true);
}

int32_t DOM1_RWAttr_DOMString_cnAttrCh(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                       TDOMValue* value, int32_t mode)
{
    return Attr(bind, state, object, "char", value, mode);
}

int32_t DOM1_RWAttr_DOMString_cnAttrChOff(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                          TDOMValue* value, int32_t mode)
{
    return Attr(bind, state, object, "charoff", value, mode);
}

int32_t DOM1_RWAttr_DOMString_cnAttrCharset(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                            TDOMValue* value, int32_t mode)
{
    return Attr(bind, state, object, "accept-charset", value, mode);
}

int32_t DOM1_RWAttr_DOMString_cnAttrClass(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                          TDOMValue* value, int32_t mode)
{
    return Attr(bind, state, object, "class", value, mode);
}

int32_t DOM1_RWAttr_DOMString_cnAttrHttp(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                         TDOMValue* value, int32_t mode)
{
    return Attr(bind, state, object, "http-equiv", value, mode);
}

int32_t DOM1_RWAttr_DOMString_htmlFor(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                      TDOMValue* value, int32_t mode)
{
    if (IfIndex(state, object) == kIfScript)
        return IsGet(mode) ? SetEmpty(bind, value) : 1;
    return Attr(bind, state, object, "for", value, mode);
}

// ---- Mixed families --------------------------------------------------------------------------------
int32_t DOM1_MixAttr_DOMString_HTMLCollection_long_rows(TDOMBind* bind, TJSThread* state, TJSObject object,
                                                        const TDOMAttrRecord*, TDOMValue* value, int32_t mode)
{
    const int32_t index = IfIndex(state, object);
    const bool table = index == kIfTable || index == kIfTableSection;
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return !table;
    if (table)
        return IsGet(mode) && TDOMBind_NewSimpleList(bind, state, object, TDOMUtil_ListToken(TOVA_DOM_LIST_ROWS),
                                                     reinterpret_cast<intptr_t>("tr"), 0, TOVA_DOM1_HTMLCOLLECTION,
                                                     value) != 0;
    if (index == kIfTextArea)
        return Long(bind, state, object, "rows", value, mode);
    return Attr(bind, state, object, "rows", value, mode);
}

int32_t DOM1_MixAttr_DOMString_name(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                    TDOMValue* value, int32_t mode)
{
    const int32_t index = IfIndex(state, object);
    const bool fixed = index == kIfAttr || index == kIfDocumentType;
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return !fixed;
    if (fixed && !IsGet(mode))
        return 0;
    if (index == kIfAttr) {
        const TJSString name = TJSString(TDOMObj_GetBindPix(Engine(state), object)->fKey3);
        TJSValue_SetString(value, TJSString_Retain(name), TJSList_Length(name));
        return 1;
    }
    if (index == kIfDocumentType)
        return Unsupported(bind, object, record);
    if (index == kIfSelect || index == kIfInput || index == kIfTextArea || index == kIfButton) {
        // The control's name is its page input's; this line's input records
        // keep no name text of their own (their default text is the value's
        // default), so the name stays in the element's attribute entries.
        TDOMPane* pane = PaneOf(state, object);
        if (!pane || !pane->fInputOf || !pane->fInputOf(pane, ItemOf(state, object)))
            return Wait(state);
    }
    return Attr(bind, state, object, "name", value, mode);
}

int32_t DOM1_MixAttr_DOMString_target(TDOMBind* bind, TJSThread* state, TJSObject object,
                                      const TDOMAttrRecord* record, TDOMValue* value, int32_t mode)
{
    const int32_t index = IfIndex(state, object);
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return index != kIfProcessingInstruction;
    if (index == kIfProcessingInstruction)
        return IsGet(mode) ? Unsupported(bind, object, record) : 0;
    if (index == kIfForm && !IsGet(mode)) {
        TDOMPane* pane = PaneOf(state, object);
        if (pane && pane->fFormOf && pane->fFormOf(pane, ItemOf(state, object)) &&
            !TDOMUtil_FormSetting(bind, state, object, "target", value, tova_false))
            return 0;
    }
    return Attr(bind, state, object, "target", value, mode);
}

int32_t DOM1_MixAttr_DOMString_text(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                    TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    TDOMPane* pane = PaneOf(state, object);
    const TDOM1PageProcs* page = Page();
    switch (IfIndex(state, object)) {
    case kIfTitle:
        if (NotReadYet(pane, ItemOf(state, object)))
            return Wait(state);
        return PaneTitle(bind, state, pane, value, mode);
    case kIfBody: return BodyColour(bind, state, object, kColours[2], value, mode);
    case kIfOption: {
        TDOMPageInput* option = pane && pane->fInputOf ? pane->fInputOf(pane, ItemOf(state, object)) : nullptr;
        if (!option)
            return Wait(state);
        if (IsGet(mode))
            return SetString(state, value, option->fText, int32_t(std::strlen(option->fText)));
        const TJSString s = TextOf(state, value);
        if (!s)
            return 0;
        const int32_t n = TJSList_Length(s) < TOVA_PAGEINPUT_TEXT_MAX - 1 ? TJSList_Length(s)
                                                                          : TOVA_PAGEINPUT_TEXT_MAX - 1;
        std::memcpy(option->fText, TJSList_Lock(s), size_t(n));
        option->fText[n] = 0;
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
        const int32_t at = OptionIndex(pane, option, nullptr);
        if (at >= 0 && page->fSetOptionText)
            page->fSetOptionText(pane, option, at, option->fText, n);
        return 1;
    }
    case kIfScript:
        if (!IsGet(mode))
            return Unsupported(bind, object, record);
        return TDOMUtil_FirstText(bind, state, object, value);
    default: return Unsupported(bind, object, record);
    }
}

int32_t DOM1_MixAttr_DOMString_type(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                    TDOMValue* value, int32_t mode)
{
    static constexpr const char* kInputTypes[] = {"text",  "password", "checkbox", "radio",  "submit",
                                                  "reset", "file",     "hidden",   "image", "button"};
    const int32_t index = IfIndex(state, object);
    const bool control = index == kIfSelect || index == kIfInput || index == kIfTextArea || index == kIfButton;
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return !control;
    if (!control)
        return Attr(bind, state, object, "type", value, mode);
    if (!IsGet(mode))
        return 0;
    if (index == kIfTextArea)
        return SetString(state, value, "textarea", 8);
    if (index == kIfSelect) {
        TDOMValue multiple;
        if (!TDOMUtil_GetSetAttrPresent(bind, state, object, "multiple", &multiple, tova_true))
            return 0;
        return multiple.fWord1 ? SetString(state, value, "select-multiple", 15) : SetString(state, value, "select-one", 10);
    }
    TDOMPane* pane = PaneOf(state, object);
    TDOMPageInput* input = pane && pane->fInputOf ? pane->fInputOf(pane, ItemOf(state, object)) : nullptr;
    if (!input)
        return Wait(state);
    const char* name = input->fType >= 0 && input->fType < int32_t(std::size(kInputTypes)) ? kInputTypes[input->fType]
                                                                                            : "";
    return SetString(state, value, name, int32_t(std::strlen(name)));
}

int32_t DOM1_MixAttr_DOMString_href(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                    TDOMValue* value, int32_t mode)
{
    const int32_t index = IfIndex(state, object);
    if (index == kIfAnchor || index == kIfArea)
        return DOM1_RWAttr_DOMString_loc(bind, state, object, record, value, mode);
    if (IsGet(mode))
        return TDOMUtil_GetSetAttrURL(bind, state, object, "href", value, tova_true);
    return Attr(bind, state, object, "href", value, mode);
}

int32_t DOM1_RWAttr_DOMString_loc(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                  TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    TDOMPane* pane = PaneOf(state, object);
    const tova_pix item = ItemOf(state, object);
    const TDOM1PageProcs* page = Page();
    if (!page->fLinkURL) {
        // Without the depot's link records the markup's own address stands.
        if (IsGet(mode) && DOM1_Named(record, "href"))
            return TDOMUtil_GetSetAttrURL(bind, state, object, "href", value, tova_true);
        return IsGet(mode) ? SetEmpty(bind, value) : 1;
    }
    const char* url = pane ? page->fLinkURL(pane, item) : nullptr;
    if (!url)
        return Wait(state);
    if (IsGet(mode))
        return TDOMUtil_LocationPart(state, record->fToken.fName, url, nullptr, nullptr, value, tova_true);
    TDOMValue built;
    TJSValue_SetUndefined(&built);
    if (!TDOMUtil_LocationPart(state, record->fToken.fName, url, nullptr, value, &built, tova_false))
        return 0;
    // The new address is resolved against the document's base; following the link goes there.
    const char* base = pane->fBase ? pane->fBase : pane->fURL;
    const TURLString base_url = base ? FixedString_NewCS(base) : tova_handle_nil;
    TURLString resolved = tova_handle_nil;
    const TJSString s = TJSString(built.fWord1);
    const int32_t result = base && !base_url ? TOVA_E_NOMEM
                                             : URLString_MakeAbsoluteURL(base_url, TJSList_Lock(s), TJSList_Length(s),
                                                                         bind->fClass->fSchemes, &resolved, nullptr);
    TJSString_Unlock(s);
    TJSValue_Release(&built);
    if (base_url)
        TFixedString_Delete(base_url);
    if (result == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    if (result != TOVA_E_OK)
        return 1;
    const int32_t n = TFixedString_Length(resolved);
    char* text = static_cast<char*>(tova_std_memory_alloc(n + 1));
    if (text) {
        tova_format_fixed_string(text, resolved);
        if (page->fSetLinkURL)
            page->fSetLinkURL(pane, item, text, n);
        tova_std_memory_free(text);
    } else {
        TJSThread_SetMemoryError(state);
    }
    TFixedString_Delete(resolved);
    return text != nullptr;
}

// ---- URLs, data and values ------------------------------------------------------------------------------
int32_t DOM1_RWAttr_DOMString_uri(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                  TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    const int32_t index = IfIndex(state, object);
    if (index == kIfForm && DOM1_Named(record, "action"))
        return TDOMUtil_FormSetting(bind, state, object, "action", value, IsGet(mode));
    const bool src = DOM1_Named(record, "src");
    if (IsGet(mode))
        return src && (index == kIfImage || index == kIfInput)
                   ? TDOMUtil_GetSetAttrURL(bind, state, object, "src", value, tova_true)
                   : Attr(bind, state, object, record->fToken.fName, value, mode);
    if (!src || index != kIfImage)
        return Attr(bind, state, object, record->fToken.fName, value, mode);
    TDOMPane* pane = PaneOf(state, object);
    TPageOutline* outline = pane ? pane->fOutline : nullptr;
    const tova_pix item = ItemOf(state, object);
    const tova_pix layout = outline && item && TTree_Parent(&outline->fTree, item)
                                ? TDOMObj_GetLayoutItem(state, object, &pane)
                                : tova_pix_nil;
    if (TJSThread_CheckBreakProgress(state))
        return 0;
    if (!Attr(bind, state, object, "src", value, mode))
        return 0;
    if (!layout || !Page()->fSetImageSource)
        return 1;
    const TJSString s = TextOf(state, value);
    if (!s)
        return 0;
    uint32_t mask = 0;
    const int32_t origin = TDOMBind_RequestOrigin(state, object, &mask);
    Page()->fSetImageSource(pane, layout, TJSList_Lock(s), TJSList_Length(s), uint32_t(origin));
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return 1;
}

int32_t DOM1_RWAttr_DOMString_data(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                   TDOMValue* value, int32_t mode)
{
    const int32_t index = IfIndex(state, object);
    if (index == kIfCharacterData || index == kIfText || index == kIfComment || index == kIfCDATASection)
        return DOM1_RWAttr_DOMString_nodeValue(bind, state, object, record, value, mode);
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    if (index == kIfObject && IsGet(mode))
        return Attr(bind, state, object, "data", value, mode);
    return Unsupported(bind, object, record);
}

int32_t DOM1_RWAttr_DOMString_defaultValue(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                           TDOMValue* value, int32_t mode)
{
    return mode == TOVA_DOM_ATTR_CANWRITE ||
           TDOMUtil_InputValue(bind, state, object, 0, "defaultValue", value, IsGet(mode));
}

int32_t DOM1_RWAttr_DOMString_long_value(TDOMBind* bind, TJSThread* state, TJSObject object,
                                         const TDOMAttrRecord*, TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    const int32_t index = IfIndex(state, object);
    if (index == kIfAttr)
        return TDOMUtil_AttrText(bind, state, object, value, IsGet(mode), tova_false);
    if (IsControl(index))
        return TDOMUtil_InputValue(bind, state, object, 0, "value", value, IsGet(mode));
    if (index == kIfLI)
        return Long(bind, state, object, "value", value, mode);
    return Attr(bind, state, object, "value", value, mode);
}

int32_t DOM1_RWAttr_DOMString_long_attr(TDOMBind* bind, TJSThread* state, TJSObject object,
                                        const TDOMAttrRecord* record, TDOMValue* value, int32_t mode)
{
    const int32_t index = IfIndex(state, object);
    if (index == kIfSelect || index == kIfTextArea)
        return Long(bind, state, object, record->fToken.fName, value, mode);
    return Attr(bind, state, object, record->fToken.fName, value, mode);
}

namespace {

int32_t Size(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record, TDOMValue* value,
             int32_t mode, bool width)
{
    const int32_t index = IfIndex(state, object);
    if (index != kIfHTMLDocument && index != kIfImage)
        return Attr(bind, state, object, record->fToken.fName, value, mode, tova_true);
    if (mode == TOVA_DOM_ATTR_CANWRITE || !IsGet(mode))
        return 0;
    const TDOM1PageProcs* page = Page();
    TDOMPane* pane = PaneOf(state, object);
    if (index == kIfHTMLDocument) {
        auto size = width ? page->fDocumentWidth : page->fDocumentHeight;
        TJSValue_SetInt(value, pane && size ? size(pane) : 0);
        return 1;
    }
    // An image a script made and has not put into the page has no layout item to wait for.
    TPageOutline* outline = pane ? pane->fOutline : nullptr;
    const tova_pix item = ItemOf(state, object);
    const tova_pix layout = outline && item && TTree_Parent(&outline->fTree, item)
                                ? TDOMObj_GetLayoutItem(state, object, &pane)
                                : tova_pix_nil;
    if (TJSThread_CheckBreakProgress(state))
        return 0;
    int32_t w = 0, h = 0;
    if (!layout || !page->fImageSize || page->fImageSize(pane, layout, &w, &h) != 0)
        return Attr(bind, state, object, record->fToken.fName, value, mode, tova_true);
    const int32_t n = width ? w : h;
    if (n < 0) {
        if (page->fMarkReformat)
            page->fMarkReformat(pane);
        return Wait(state);
    }
    TJSValue_SetInt(value, n);
    return 1;
}

}  // namespace

int32_t DOM1_RWAttr_DOMString_long_width(TDOMBind* bind, TJSThread* state, TJSObject object,
                                         const TDOMAttrRecord* record, TDOMValue* value, int32_t mode)
{
    return Size(bind, state, object, record, value, mode, true);
}

int32_t DOM1_RWAttr_DOMString_long_height(TDOMBind* bind, TJSThread* state, TJSObject object,
                                          const TDOMAttrRecord* record, TDOMValue* value, int32_t mode)
{
    return Size(bind, state, object, record, value, mode, false);
}

// ---- Document texts ------------------------------------------------------------------------------------
int32_t DOM1_RWAttr_DOMString(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                              TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    if (DOM1_Named(record, "archive"))
        return Attr(bind, state, object, "archive", value, mode);
    if (DOM1_Named(record, "event"))
        return IsGet(mode) ? SetEmpty(bind, value) : Unsupported(bind, object, record);
    // The document's cookie.
    TDOMPane* pane = PaneOf(state, object);
    const char* url = TDOMObj_GetDocURL(state, object);
    const TDOM1PageProcs* page = Page();
    if (!IsGet(mode)) {
        const TJSString s = TextOf(state, value);
        if (!s)
            return 0;
        const int32_t result = pane && url && page->fSetCookie
                                   ? page->fSetCookie(pane, url, TJSList_Lock(s), TJSList_Length(s))
                                   : 0;
        if (pane && url && page->fSetCookie)
            TJSString_Unlock(s);
        TJSString_Release(s, -1);
        if (result == -6) {
            TJSThread_SetMemoryError(state);
            return 0;
        }
        return 1;
    }
    if (bind->fClass->fCookieHook) {
        TJSString text = 0;
        const int32_t answer = bind->fClass->fCookieHook(bind, state, object, &text);
        if (answer != 0 && text) {
            TOVA_ASSERT_MSG(tova_false, "a cookie string only with answer 0");
            TJSString_Release(text, -1);
            text = 0;
        }
        switch (answer) {
        case 0:
            if (!text)
                return SetEmpty(bind, value);
            TJSValue_SetString(value, text, TJSList_Length(text));
            return 1;
        case -5: return SetEmpty(bind, value);
        case -2: return Wait(state);
        case -6: TJSThread_SetMemoryError(state); TJSValue_SetUndefined(value); return 0;
        default: TJSValue_SetUndefined(value); return 0;
        }
    }
    if (!pane || !url || !page->fOptions || !(page->fOptions(pane) & TOVA_DOM1_PANE_COOKIES) || !page->fCookies)
        return SetEmpty(bind, value);
    const tova_bool https = std::strncmp(url, "https:", 6) == 0;
    const int32_t length = page->fCookies(pane, url, https, nullptr, 0);
    if (length <= 0)
        return SetEmpty(bind, value);
    char* text = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!text) {
        TJSThread_SetMemoryError(state);
        TJSValue_SetUndefined(value);
        return 0;
    }
    const int32_t n = page->fCookies(pane, url, https, text, length + 1);
    const int32_t ok = SetString(state, value, text, n < length ? n : length);
    tova_std_memory_free(text);
    return ok;
}

int32_t DOM1_RWAttr_DOMString_title(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                    TDOMValue* value, int32_t mode)
{
    if (IfIndex(state, object) != kIfHTMLDocument)
        return Attr(bind, state, object, "title", value, mode);
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    return PaneTitle(bind, state, PaneOf(state, object), value, mode);
}

// ---- Booleans and numbers ---------------------------------------------------------------------------
int32_t DOM1_RWAttr_boolean(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                            TDOMValue* value, int32_t mode)
{
    return mode == TOVA_DOM_ATTR_CANWRITE ||
           TDOMUtil_InputValue(bind, state, object, 0, record->fToken.fName, value, IsGet(mode));
}

int32_t DOM1_RWAttr_boolean_disabled(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*,
                                     TDOMValue* value, int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    switch (IfIndex(state, object)) {
    case kIfLink:
    case kIfStyle: return TDOMUtil_GetSetAttrBool(bind, state, object, "disabled", value, IsGet(mode));
    case kIfSelect:
    case kIfOption:
    case kIfInput:
    case kIfTextArea: return TDOMUtil_InputState(bind, state, object, "disabled", value, IsGet(mode));
    default: return Present(bind, state, object, "disabled", value, mode);
    }
}

int32_t DOM1_RWAttr_boolean_exist(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                                  TDOMValue* value, int32_t mode)
{
    const int32_t index = IfIndex(state, object);
    if (DOM1_Named(record, "readOnly") && (index == kIfInput || index == kIfTextArea))
        return mode == TOVA_DOM_ATTR_CANWRITE ||
               TDOMUtil_InputState(bind, state, object, "readOnly", value, IsGet(mode));
    return Present(bind, state, object, record->fToken.fName, value, mode);
}

int32_t DOM1_RWAttr_long(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                         TDOMValue* value, int32_t mode)
{
    return mode == TOVA_DOM_ATTR_CANWRITE ||
           TDOMUtil_InputValue(bind, state, object, 0, record->fToken.fName, value, IsGet(mode));
}

int32_t DOM1_RWAttr_long_attr(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                              TDOMValue* value, int32_t mode)
{
    if (DOM1_Named(record, "maxLength"))
        return mode == TOVA_DOM_ATTR_CANWRITE ||
               TDOMUtil_InputState(bind, state, object, "maxLength", value, IsGet(mode));
    return Long(bind, state, object, record->fToken.fName, value, mode);
}

int32_t DOM1_RWAttr_long_IE(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                            TDOMValue* value, int32_t mode)
{
    if (!IsGet(mode))
        return Unsupported(bind, object, record);
    const TDOMPane* pane = PaneOf(state, object);
    const TDOMPaneBrowser* browser = pane ? pane->fBrowser : nullptr;
    TJSValue_SetInt(value, !browser ? 0 : DOM1_Named(record, "clientWidth") ? browser->fVisibleWidth
                                                                             : browser->fVisibleHeight);
    return 1;
}

}  // namespace tova2
