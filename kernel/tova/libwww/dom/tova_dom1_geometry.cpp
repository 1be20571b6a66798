// DOM bindings: where an element is laid out, as its offset, client and
// scroll attributes and its box object tell.
#include "tova/libwww/dom/tova_dom1_geometry.h"

#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/dom/tova_dom_box.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/layout/tova_editor_elementbox.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// The element's place in its pane's layout.
struct Laid {
    TBrowserPane* fPane = nullptr;
    TPageLayout* fLayout = nullptr;
    TPageEditor* fEditor = nullptr;
    TDOMWindowEntry* fWindow = nullptr;
    TNetDoc* fDoc = nullptr;
    tova_pix fElement = tova_pix_nil;
};

enum class Found { kNone, kWait, kLaid };

// The statement waits for the layout, which the pane formats next. Where
// only the page maker's next format, due a while later, lays it out, the
// script's thread rests until then: run again at once it would only break
// again, round after round.
Found Wait(TJSThread* thr, TBrowserPane* pane)
{
    pane->fPage.fFlags2 |= TOVA_PANE_FLAGS2_FORMAT_FORCE;
    TJSThread_RequestBreak(thr);
    TBrowserPageParts* parts = pane->fParts;
    TPageScriptContext* scripts = parts ? TDOMBind_PageScriptContext(thr) : nullptr;
    if (scripts)
        TPageDepot_ScriptRestsFor(scripts, thr, THTMLPageMaker_InterimFormatWait(&parts->fPageMaker));
    return Found::kWait;
}

// The element's layout item: none (an element the layout does not show,
// or no layout) answers 0 for every measure; one not formatted yet waits.
// The pane and layout of the object's document; false without a layout.
bool LayoutOf(TJSThread* thr, TJSObject obj, Laid* out)
{
    out->fWindow = TDOMObj_GetWindowPix(thr->fClass, obj);
    out->fDoc = TDOMBind_DocumentOfWindow(nullptr, out->fWindow);
    out->fPane = out->fDoc ? TNetDoc_Pane(out->fDoc) : nullptr;
    out->fLayout = out->fPane ? TBrowserPane_PageLayout(out->fPane) : nullptr;
    return out->fLayout != nullptr;
}

// The layout element of a document item. The page maker keeps the one it
// made, found at once; a walk over the layout's elements (as long as the
// page) finds one it does not know, or no longer stands in the tree, so
// that a script measuring every element of a long page is not held up.
tova_pix LayoutElementOf(const Laid& laid, tova_pix item)
{
    TPageEditor* editor = laid.fEditor;
    TBrowserPageParts* parts = laid.fPane->fParts;
    const tova_pix held = parts ? THTMLPageMaker_LayoutItemOf(&parts->fPageMaker, item) : tova_pix_nil;
    bool placed = held && TPageEditor_ItemTypeID(editor, held) == TOVA_EDITOR_TYPEID_ELEMENT &&
                  TPageEditor_Read(editor, held, &TEditorElement::fDocNode) == item;
    tova_pix at = held;
    while (placed && at && at != editor->fElementRoot)
        at = TTree_Parent(&editor->fTree, at);
    placed = placed && at;
    return placed ? held : TPageEditor_ElementOfDocNode(editor, item);
}

Found Locate(TJSThread* thr, TJSObject obj, Laid* out)
{
    const tova_pix item = TDOMObj_GetItem(thr->fClass, obj);
    if (!LayoutOf(thr, obj, out) || !item)
        return Found::kNone;
    out->fEditor = &out->fLayout->fEditor;
    out->fElement = LayoutElementOf(*out, item);
    if (!out->fElement)
        return TDOM1_WaitForLayoutItem(thr, out->fPane, out->fDoc, item) ? Found::kWait : Found::kNone;
    if (TPageEditor_ElementBindType(out->fEditor, out->fElement) == TOVA_EDITOR_BIND_NONE)
        return Found::kNone;
    if (!TPageEditor_IsElementFormatted(out->fEditor, out->fElement))
        return Wait(thr, out->fPane);
    return Found::kLaid;
}

// The box in the flags' measure; false when the statement waits.
bool Box(TJSThread* thr, const Laid& laid, tova_pix element, uint32_t flags, TRect* out)
{
    if (TPageEditor_ElementBox(laid.fEditor, element, flags, out) == 1)
        return true;
    (void)Wait(thr, laid.fPane);
    return false;
}

int32_t Answer(TJSValue* v, const Laid& laid, int32_t pixels)
{
    TJSValue_SetInt(v, laid.fPane ? TBrowserPane_UnscaleByMag(laid.fPane, pixels) : pixels);
    return 1;
}

int32_t Zero(TJSValue* v)
{
    TJSValue_SetInt(v, 0);
    return 1;
}

bool IsBody(int32_t interface_id)
{
    return DOMIF_Level1(interface_id) == TOVA_DOM1_IF_HTMLBODYELEMENT;
}

constexpr uint32_t kOffset = TOVA_ELEMENTBOX_PAGE | TOVA_ELEMENTBOX_ROOTMARGINS;
constexpr uint32_t kScroll = TOVA_ELEMENTBOX_EXTENT | TOVA_ELEMENTBOX_ROOTMARGINS;
constexpr uint32_t kParent = TOVA_ELEMENTBOX_PAGE | TOVA_ELEMENTBOX_INNER | TOVA_ELEMENTBOX_ROOTMARGINS;
constexpr uint32_t kClient = TOVA_ELEMENTBOX_INNER | TOVA_ELEMENTBOX_ROOTMARGINS;

}  // namespace

bool TDOM1_WaitForLayoutItem(TJSThread* thread, TBrowserPane* pane, TNetDoc* doc, tova_pix item)
{
    TBrowserPageParts* parts = pane && doc ? pane->fParts : nullptr;
    TPageLayout* layout = parts ? TBrowserPane_PageLayout(pane) : nullptr;
    if (!layout || !item)
        return false;
    // An element of the page the page maker has not come to yet will have
    // a layout, and so will one whose boxes a style change took down to be
    // made again (its item waits outside the layout tree). Only what lies in
    // the page's root element is laid out: one a script put beside it would
    // be waited for for ever.
    TPageOutline* outline = &doc->fOutline;
    TPageEditor* editor = &layout->fEditor;
    const tova_pix html = TPageOutline_HTMLElement(outline);
    const tova_pix held = THTMLPageMaker_LayoutItemOf(&parts->fPageMaker, item);
    const bool remade = held && held != editor->fElementRoot && !TTree_Parent(&editor->fTree, held);
    const bool coming = TPageOutline_IsAncestorOf(outline, html ? html : TPageOutline_Root(outline), item) &&
                        (remade || !THTMLPageMaker_LayoutPassed(&parts->fPageMaker, item));
    if (coming)
        (void)Wait(thread, pane);
    return coming;
}

int32_t DOM1_ROAttr_long_offset(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t,
                                const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (mode != TOVA_DOM_MODE_READ || !v)
        return 0;
    Laid laid;
    const Found found = Locate(thr, obj, &laid);
    if (found != Found::kLaid)
        return found == Found::kNone ? Zero(v) : 0;
    const char* name = record->fName;
    const bool scroll = std::strncmp(name, "scroll", 6) == 0;
    TRect box{};
    if (!Box(thr, laid, laid.fElement, scroll ? kScroll : kOffset, &box))
        return 0;
    const char* measure = name + 6;  // past "offset" or "scroll"
    if (std::strcmp(measure, "Width") == 0)
        return Answer(v, laid, box.fWidth);
    if (std::strcmp(measure, "Height") == 0)
        return Answer(v, laid, box.fHeight);
    // Left and top count from the inner box of the offset parent.
    TRect parent{};
    if (const tova_pix p = TPageEditor_OffsetParent(laid.fEditor, laid.fElement))
        if (!Box(thr, laid, p, kParent, &parent))
            return 0;
    return Answer(v, laid, std::strcmp(measure, "Left") == 0 ? box.fX - parent.fX : box.fY - parent.fY);
}

int32_t DOM1_RWAttr_long_IE(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                            const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (mode != TOVA_DOM_MODE_READ || !v)
        return 1;
    const bool width = std::strcmp(record->fName, "clientWidth") == 0;
    Laid laid;
    if (IsBody(interface_id)) {
        if (!LayoutOf(thr, obj, &laid))
            return Zero(v);
        return Answer(v, laid, width ? laid.fLayout->fViewWidth : laid.fLayout->fViewHeight);
    }
    const Found found = Locate(thr, obj, &laid);
    if (found != Found::kLaid)
        return found == Found::kNone ? Zero(v) : 0;
    TRect box{};
    if (!Box(thr, laid, laid.fElement, kClient, &box))
        return 0;
    return Answer(v, laid, width ? box.fWidth : box.fHeight);
}

int32_t DOM1_RWAttr_long_offset(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    if (mode != TOVA_DOM_MODE_READ)
        return TDOMAttr_NotServed(bind, interface_id, record);
    if (!IsBody(interface_id))
        return Zero(v);
    Laid laid;
    if (!LayoutOf(thr, obj, &laid))
        return Zero(v);
    const bool left = std::strcmp(record->fName, "scrollLeft") == 0;
    return Answer(v, laid, left ? laid.fLayout->fScrollX : laid.fLayout->fScrollY);
}

int32_t TDOM1_OffsetParent(TJSThread* thr, TJSObject obj, TJSValue* v)
{
    Laid laid;
    const Found found = Locate(thr, obj, &laid);
    if (found == Found::kWait)
        return 0;
    const tova_pix parent = found == Found::kLaid ? TPageEditor_OffsetParent(laid.fEditor, laid.fElement) : tova_pix_nil;
    const tova_pix node = parent ? TPageEditor_Read(laid.fEditor, parent, &TEditorElement::fDocNode) : tova_pix_nil;
    if (!node) {
        TJSValue_SetNull(v);
        return 1;
    }
    return TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(thr->fClass), thr, laid.fWindow, node, tova_false, -1, v) ? 1
                                                                                                                   : 0;
}

int32_t TDOM1_LaidOutSize(TJSThread* thr, TJSObject obj, bool width, TJSValue* v)
{
    Laid laid;
    switch (Locate(thr, obj, &laid)) {
    case Found::kNone: return -1;
    case Found::kWait: return 0;
    case Found::kLaid: break;
    }
    TRect box{};
    if (!Box(thr, laid, laid.fElement, 0, &box))
        return 0;
    return Answer(v, laid, width ? box.fWidth : box.fHeight);
}

int32_t TDOM1_AwaitLayout(TJSThread* thr, TJSObject obj)
{
    Laid laid;
    switch (Locate(thr, obj, &laid)) {
    case Found::kNone: return -1;
    case Found::kWait: return 0;
    case Found::kLaid: break;
    }
    return 1;
}

int32_t TDOM1_DocumentSize(TJSThread* thr, TJSObject obj, bool width, TJSValue* v)
{
    Laid laid;
    if (!LayoutOf(thr, obj, &laid))
        return 0;
    return Answer(v, laid, width ? laid.fLayout->fCanvasWidth : laid.fLayout->fCanvasHeight);
}

int32_t DOM1_getBoxObjectFor(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    // No element, the argument missing too, is the wrong argument.
    TDOM1_MethodBegin(thr, self, "getBoxObjectFor()", 0);
    TJSObject element = 0;
    if (TDOMBind_ArgAsDOMObject(thr, regs, 0, &element) != 0 || !element ||
        !DOMIF_IsKindOf(TDOMBindClass_OfEngine(thr->fClass), TDOMObj_GetInterface(thr->fClass, element),
                        TOVA_DOM1_IF_ELEMENT)) {
        DOM_ThrowInternalError(thr, kTJSError_Type);
        return -1;
    }
    Laid laid;
    const Found found = Locate(thr, element, &laid);
    if (found == Found::kWait)
        return -1;
    TRect at{}, size{};
    int32_t screen_x = 0, screen_y = 0;
    if (found == Found::kLaid) {
        if (!Box(thr, laid, laid.fElement, TOVA_ELEMENTBOX_PAGE | TOVA_ELEMENTBOX_INNER, &at) ||
            !Box(thr, laid, laid.fElement, 0, &size))
            return -1;
        int32_t px = 0, py = 0;
        const bool placed = TBrowserPane_RelativePosition(laid.fPane, nullptr, 0, &px, &py);
        screen_x = at.fX + (placed ? px : 0);
        screen_y = at.fY + (placed ? py : 0);
        // The page's own measures are in its pixels, as the offsets give them;
        // the screen's stay the screen's.
        at.fX = TBrowserPane_UnscaleByMag(laid.fPane, at.fX);
        at.fY = TBrowserPane_UnscaleByMag(laid.fPane, at.fY);
        size.fWidth = TBrowserPane_UnscaleByMag(laid.fPane, size.fWidth);
        size.fHeight = TBrowserPane_UnscaleByMag(laid.fPane, size.fHeight);
    }
    TDOMBind* bind = TDOMObj_GetBind(thr->fClass, element);
    const TJSObject box = DOM_NewBoxObject(thr, bind ? TDOMBind_GlobalObject(bind) : 0, at.fX, at.fY, screen_x, screen_y,
                                           size.fWidth, size.fHeight);
    if (!box)
        return TDOM1_Memory(thr);
    return TJSBuiltin_AnswerObject(thr, box);
}
